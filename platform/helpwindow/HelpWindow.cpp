/*
 * Moves between three pages, the topic text, the keyword index and the picker of a keyword's
 * topics, over one open help file. Links, browsing, index choices and Back end in ShowTopic, which
 * rebuilds the text's document and keeps the list of visited topics; popup links build a separate
 * popup instead. Each page switch finishes by refreshing the buttons. A file must be opened before
 * anything else is used, since the handlers read it without a check.
 */
#include "HelpWindow.h"

#include "ui_HelpWindow.h"

#include "Guard.h"
#include "HelpPopup.h"
#include "PictureImages.h"
#include "ReadableColours.h"
#include "TopicAccessible.h"
#include "TopicDocument.h"

#include <QKeySequence>
#include <QListWidgetItem>
#include <QPrintDialog>
#include <QPrinter>
#include <QShortcut>

#include <algorithm>

namespace {

const QString kUntitled = QStringLiteral("Vantrel Help");

/// A topic as the picker lists it: by its title, or by its number when it has none.
QString PickerText(const THelpFile& file, std::size_t topic) {
    const std::string& title = file.Topic(topic).title;
    // Topics count from 0 inside, from 1 for the user: an untitled topic 0 reads "Topic 1".
    return title.empty() ? QStringLiteral("Topic %1").arg(topic + 1) : QString::fromStdString(title);
}

} // namespace

THelpWindow::THelpWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), ui(std::make_unique<Ui::THelpWindow>()) {
    ui->setupUi(this);
    InstallHelpAccessibility();
    // Needs the widgets that setupUi makes.
    MarkAsTopicText(*ui->TopicText);
    BindEvents();
}

// Defined here, where the types that the header only declares are complete, as unique_ptr needs to
// delete them.
THelpWindow::~THelpWindow() = default;

void THelpWindow::BindEvents() {
    Bind(ui->ContentsButton, &QPushButton::clicked, [this] { ShowContents(); });
    Bind(ui->IndexButton, &QPushButton::clicked, [this] { ShowIndex(); });
    Bind(ui->BackButton, &QPushButton::clicked, [this] { GoBack(); });
    Bind(ui->BrowsePreviousButton, &QPushButton::clicked, [this] { BrowsePrevious(); });
    Bind(ui->BrowseNextButton, &QPushButton::clicked, [this] { BrowseNext(); });
    Bind(ui->PrintButton, &QPushButton::clicked, [this] { PrintTopic(); });
    // The buttons' own keys are Alt with their underlined character; these are the other keys
    // their tool tips name.
    BindKey(QKeySequence(Qt::ALT | Qt::Key_Left), &THelpWindow::GoBack);
    BindKey(QKeySequence(Qt::ALT | Qt::Key_Comma), &THelpWindow::BrowsePrevious);
    BindKey(QKeySequence(Qt::ALT | Qt::Key_Period), &THelpWindow::BrowseNext);
    BindKey(QKeySequence(Qt::ALT | Qt::Key_Right), &THelpWindow::BrowseNext);
    BindKey(QKeySequence(Qt::CTRL | Qt::Key_P), &THelpWindow::PrintTopic);
    connect(ui->TopicText, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& link) { Guarded([&] { Follow(link); }); });
    connect(ui->IndexList, &QListWidget::itemActivated, this,
            [this] { Guarded([this] { IndexEntryChosen(); }); });
    connect(ui->TopicPicker, &QListWidget::itemActivated, this,
            [this] { Guarded([this] { PickedTopicChosen(); }); });
}

// The shortcut is a child of the window, so it works whichever page has the focus, and also while
// the matching button is disabled; the actions therefore check for themselves whether they apply.
void THelpWindow::BindKey(const QKeySequence& key, void (THelpWindow::*action)()) {
    Bind(new QShortcut(key, this), &QShortcut::activated, [this, action] { (this->*action)(); });
}

void THelpWindow::Open(std::unique_ptr<THelpFile> file) {
    // The popup's links carry topic numbers of the old file, so it goes before the file does.
    if (popup_) popup_->close();
    file_ = std::move(file);
    // The pictures hold a reference to the file they were made from and cache its images, so a new
    // file needs a new set before any topic is built.
    pictures_ = std::make_unique<TPictureImages>(*file_, devicePixelRatioF());
    visited_.clear();
    setWindowTitle(file_->Title().empty() ? kUntitled : QString::fromStdString(file_->Title()));
    // The index is filled when first shown: a file of thousands of keywords costs nothing before.
    ui->IndexList->clear();
    indexFilled_ = false;
    const std::vector<TKeyword>& keywords = file_->Keywords();
    ui->IndexButton->setEnabled(
        std::any_of(keywords.begin(), keywords.end(), [](const TKeyword& k) { return !k.topics.empty(); }));
    // Not remembered: current_ is still a topic number of the previous file.
    ShowTopic(file_->ContentsTopic(), false);
}

void THelpWindow::ShowTopic(std::size_t topic, bool remember) {
    if (topic >= file_->TopicCount()) return;
    // Showing topic 7 from topic 3 stores 3. Showing 3 again while its text is up stores nothing,
    // but choosing 3 from the index does, since another page was in front.
    if (remember && (topic != current_ || !OnTopic())) {
        visited_.push_back(current_);
        if (visited_.size() > kMaxVisited) visited_.pop_front();
    }
    current_ = topic;
    BuildTopicDocument(*ui->TopicText->document(), *file_, file_->Topic(topic), *pictures_);
    // Works on the runs just built, so it has to follow each rebuild.
    MakeReadable(*ui->TopicText->document(), ui->TopicText->palette());
    ui->Pages->setCurrentWidget(ui->TopicText);
    // From the top of the text, Tab goes to its first hotspot.
    ui->TopicText->setFocus();
    UpdateButtons();
}

void THelpWindow::ShowIndex() {
    if (!indexFilled_) FillIndex();
    ui->Pages->setCurrentWidget(ui->IndexList);
    ui->IndexList->setFocus();
    UpdateButtons();
}

bool THelpWindow::OnTopic() const {
    return ui->Pages->currentWidget() == ui->TopicText;
}

// From a keyword's topics, Back returns to the index; from the index, to the topic it was opened over.
void THelpWindow::GoBack() {
    if (ui->Pages->currentWidget() == ui->TopicPicker) return ShowIndex();
    // Opening the index or the picker leaves current_ alone, so the topic beneath is simply shown
    // again and no visited topic is used up.
    if (!OnTopic()) return ShowTopic(current_, false);
    if (visited_.empty()) return;
    const std::size_t topic = visited_.back();
    visited_.pop_back();
    // Not remembered, or Back would swing between the same two topics.
    ShowTopic(topic, false);
}

// `direction` picks which neighbour of the current topic to read. At either end of the sequence it
// is empty and nothing happens.
void THelpWindow::Browse(std::optional<std::size_t> TTopic::*direction) {
    if (!OnTopic()) return;
    if (const std::optional<std::size_t> topic = file_->Topic(current_).*direction) ShowTopic(*topic);
}

// Serves links from the main text and from popups alike. A link that is no hotspot, or names a
// topic past the end of the file, is ignored.
void THelpWindow::Follow(const QUrl& link) {
    const std::optional<THotspotLink> hotspot = HotspotOf(link);
    if (!hotspot || hotspot->topic >= file_->TopicCount()) return;
    if (hotspot->kind == THotspotKind::Popup) return ShowPopup(hotspot->topic);
    ShowTopic(hotspot->topic);
}

void THelpWindow::ShowPopup(std::size_t topic) {
    if (popup_) popup_->close();
    // Owned by this window but deleted when it closes; the QPointer then becomes null by itself.
    popup_ = new THelpPopup(this, [this](const QUrl& link) { Follow(link); });
    BuildTopicDocument(*popup_->Document(), *file_, file_->Topic(topic), *pictures_);
    MakeReadable(*popup_->Document(), popup_->palette());
    QTextBrowser* text = ui->TopicText;
    const QPoint below = text->viewport()->mapToGlobal(text->cursorRect().bottomLeft() + QPoint(0, 4));
    // Placed 4 pixels under the text cursor's line; a view 600 pixels wide allows a popup of up to
    // 480.
    popup_->ShowAt(below, text->viewport()->width() * 4 / 5);
}

void THelpWindow::IndexEntryChosen() {
    const QListWidgetItem* item = ui->IndexList->currentItem();
    if (!item) return;
    // The item holds the keyword's place in the file, not its row: if keyword 0 has no topics, row
    // 0 holds 1.
    const TKeyword& keyword = file_->Keywords().at(item->data(Qt::UserRole).value<std::size_t>());
    if (keyword.topics.size() == 1) return ShowTopic(keyword.topics.front());
    ShowTopicsOf(keyword);
}

void THelpWindow::ShowTopicsOf(const TKeyword& keyword) {
    ui->TopicPicker->clear();
    for (const std::size_t topic : keyword.topics) {
        auto* item = new QListWidgetItem(PickerText(*file_, topic), ui->TopicPicker);
        item->setData(Qt::UserRole, QVariant::fromValue(topic));
    }
    // With a row current from the start, Enter opens the first topic at once.
    ui->TopicPicker->setCurrentRow(0);
    ui->Pages->setCurrentWidget(ui->TopicPicker);
    ui->TopicPicker->setFocus();
    UpdateButtons();
}

void THelpWindow::PickedTopicChosen() {
    if (const QListWidgetItem* item = ui->TopicPicker->currentItem())
        ShowTopic(item->data(Qt::UserRole).value<std::size_t>());
}

// The dialog is modal to this window only, and runs in the program's own loop: serving goes on.
void THelpWindow::PrintTopic() {
    // A dialog still open is brought forward instead of a second one being made. It deletes itself
    // on closing, which clears the pointer for the next print.
    if (printDialog_) return printDialog_->raise();
    if (!printer_) printer_ = std::make_unique<QPrinter>();
    printDialog_ = new QPrintDialog(printer_.get(), this);
    printDialog_->setObjectName(QStringLiteral("PrintDialog"));
    printDialog_->setAttribute(Qt::WA_DeleteOnClose);
    // Printing waits for acceptance and takes the text's document as it stands then.
    connect(printDialog_, &QDialog::accepted, this,
            [this] { Guarded([this] { ui->TopicText->document()->print(printer_.get()); }); });
    printDialog_->open();
}

// Keywords that name no topic of the file are not listed.
void THelpWindow::FillIndex() {
    // Open clears both the list and this flag, so each file is listed once and no entry is
    // doubled.
    indexFilled_ = true;
    const std::vector<TKeyword>& keywords = file_->Keywords();
    for (std::size_t i = 0; i < keywords.size(); ++i) {
        if (keywords[i].topics.empty()) continue;
        auto* item = new QListWidgetItem(QString::fromStdString(keywords[i].word), ui->IndexList);
        item->setData(Qt::UserRole, QVariant::fromValue(i));
    }
}

void THelpWindow::UpdateButtons() {
    const TTopic& topic = file_->Topic(current_);
    const bool onTopic = OnTopic();
    // Off the text, Back works even with no topics visited, since it leads to the index or to the
    // current topic.
    ui->BackButton->setEnabled(!visited_.empty() || !onTopic);
    ui->BrowsePreviousButton->setEnabled(onTopic && topic.browsePrevious.has_value());
    ui->BrowseNextButton->setEnabled(onTopic && topic.browseNext.has_value());
}

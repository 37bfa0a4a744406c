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
#include <QShortcut>

namespace {

const QString kUntitled = QStringLiteral("Vantrel Help");

/// An index entry: the keyword alone when it names one topic, else with each topic's title.
QString EntryText(const THelpFile& file, const TKeyword& keyword, std::size_t topic) {
    const QString word = QString::fromStdString(keyword.word);
    if (keyword.topics.size() == 1) return word;
    return word + QStringLiteral(": ") + QString::fromStdString(file.Topic(topic).title);
}

} // namespace

THelpWindow::THelpWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), ui(std::make_unique<Ui::THelpWindow>()) {
    ui->setupUi(this);
    InstallHelpAccessibility();
    MarkAsTopicText(*ui->TopicText);
    BindEvents();
}

THelpWindow::~THelpWindow() = default;

void THelpWindow::BindEvents() {
    Bind(ui->ContentsButton, &QPushButton::clicked, [this] { ShowContents(); });
    Bind(ui->IndexButton, &QPushButton::clicked, [this] { ShowIndex(); });
    Bind(ui->BackButton, &QPushButton::clicked, [this] { GoBack(); });
    Bind(ui->BrowsePreviousButton, &QPushButton::clicked, [this] { Browse(&TTopic::browsePrevious); });
    Bind(ui->BrowseNextButton, &QPushButton::clicked, [this] { Browse(&TTopic::browseNext); });
    Bind(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this), &QShortcut::activated,
         [this] { GoBack(); });
    connect(ui->TopicText, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& link) { Guarded([&] { Follow(link); }); });
    connect(ui->IndexList, &QListWidget::itemActivated, this,
            [this] { Guarded([this] { IndexEntryChosen(); }); });
}

void THelpWindow::Open(std::unique_ptr<THelpFile> file) {
    if (popup_) popup_->close();
    file_ = std::move(file);
    pictures_ = std::make_unique<TPictureImages>(*file_, devicePixelRatioF());
    visited_.clear();
    setWindowTitle(file_->Title().empty() ? kUntitled : QString::fromStdString(file_->Title()));
    FillIndex();
    ShowTopic(file_->ContentsTopic(), false);
}

void THelpWindow::ShowTopic(std::size_t topic, bool remember) {
    if (topic >= file_->TopicCount()) return;
    if (remember && (topic != current_ || ui->Pages->currentWidget() != ui->TopicText))
        visited_.push_back(current_);
    current_ = topic;
    BuildTopicDocument(*ui->TopicText->document(), *file_, file_->Topic(topic), *pictures_);
    MakeReadable(*ui->TopicText->document(), ui->TopicText->palette());
    ui->Pages->setCurrentWidget(ui->TopicText);
    // From the top of the text, Tab goes to its first hotspot.
    ui->TopicText->setFocus();
    UpdateButtons();
}

void THelpWindow::ShowIndex() {
    ui->Pages->setCurrentWidget(ui->IndexList);
    ui->IndexList->setFocus();
    UpdateButtons();
}

// From the index, Back returns to the topic it was opened over.
void THelpWindow::GoBack() {
    if (ui->Pages->currentWidget() != ui->TopicText) return ShowTopic(current_, false);
    if (visited_.empty()) return;
    const std::size_t topic = visited_.back();
    visited_.pop_back();
    ShowTopic(topic, false);
}

void THelpWindow::Browse(std::optional<std::size_t> TTopic::*direction) {
    if (const std::optional<std::size_t> topic = file_->Topic(current_).*direction) ShowTopic(*topic);
}

void THelpWindow::Follow(const QUrl& link) {
    const std::optional<THotspotLink> hotspot = HotspotOf(link);
    if (!hotspot || hotspot->topic >= file_->TopicCount()) return;
    if (hotspot->kind == THotspotKind::Popup) return ShowPopup(hotspot->topic);
    ShowTopic(hotspot->topic);
}

void THelpWindow::ShowPopup(std::size_t topic) {
    if (popup_) popup_->close();
    popup_ = new THelpPopup(this, [this](const QUrl& link) { Follow(link); });
    BuildTopicDocument(*popup_->Document(), *file_, file_->Topic(topic), *pictures_);
    MakeReadable(*popup_->Document(), popup_->palette());
    QTextBrowser* text = ui->TopicText;
    const QPoint below = text->viewport()->mapToGlobal(text->cursorRect().bottomLeft() + QPoint(0, 4));
    popup_->ShowAt(below, text->viewport()->width() * 4 / 5);
}

void THelpWindow::IndexEntryChosen() {
    if (QListWidgetItem* item = ui->IndexList->currentItem())
        ShowTopic(item->data(Qt::UserRole).value<std::size_t>());
}

void THelpWindow::FillIndex() {
    ui->IndexList->clear();
    for (const TKeyword& keyword : file_->Keywords())
        for (const std::size_t topic : keyword.topics) {
            auto* item = new QListWidgetItem(EntryText(*file_, keyword, topic), ui->IndexList);
            item->setData(Qt::UserRole, QVariant::fromValue(topic));
        }
    ui->IndexButton->setEnabled(ui->IndexList->count() > 0);
}

void THelpWindow::UpdateButtons() {
    const TTopic& topic = file_->Topic(current_);
    const bool onTopic = ui->Pages->currentWidget() == ui->TopicText;
    ui->BackButton->setEnabled(!visited_.empty() || !onTopic);
    ui->BrowsePreviousButton->setEnabled(onTopic && topic.browsePrevious.has_value());
    ui->BrowseNextButton->setEnabled(onTopic && topic.browseNext.has_value());
}

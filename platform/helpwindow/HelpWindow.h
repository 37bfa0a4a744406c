#pragma once

#include "HelpFile.h"

#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace Ui {
class THelpWindow;
}
class QKeySequence;
class QPrintDialog;
class QPrinter;
class QUrl;
class THelpPopup;
class TPictureImages;

/// The help window: one help file's topics, their hotspots, its keyword index (a keyword of several
/// topics offers them to pick from), the topics visited, the browse sequence and printing. It is not
/// modal; closing it hides it, so that it keeps its size and place while it lives.
class THelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit THelpWindow(QWidget* parent = nullptr);
    ~THelpWindow() override;

    /// Shows `file`, which the window keeps, on its contents topic, with no topics visited.
    void Open(std::unique_ptr<THelpFile> file);
    /// Goes to the contents topic of the file open.
    void ShowContents() { ShowTopic(file_->ContentsTopic()); }
    std::size_t CurrentTopic() const { return current_; }

    /// How many topics Back can return through; the oldest are forgotten first.
    static constexpr std::size_t kMaxVisited = 500;

private:
    void BindEvents();
    void BindKey(const QKeySequence& key, void (THelpWindow::*action)());
    void BrowsePrevious() { Browse(&TTopic::browsePrevious); }
    void BrowseNext() { Browse(&TTopic::browseNext); }
    bool OnTopic() const;
    void ShowTopic(std::size_t topic, bool remember = true);
    void ShowIndex();
    void GoBack();
    void Browse(std::optional<std::size_t> TTopic::*direction);
    void Follow(const QUrl& link);
    void ShowPopup(std::size_t topic);
    void IndexEntryChosen();
    void ShowTopicsOf(const TKeyword& keyword);
    void PickedTopicChosen();
    void PrintTopic();
    void FillIndex();
    void UpdateButtons();

    std::unique_ptr<Ui::THelpWindow> ui;
    std::unique_ptr<THelpFile> file_;
    std::unique_ptr<TPictureImages> pictures_;
    QPointer<THelpPopup> popup_;
    std::unique_ptr<QPrinter> printer_; // made at the first print, kept for the settings chosen
    QPointer<QPrintDialog> printDialog_;
    bool indexFilled_ = false;
    std::size_t current_ = 0;
    std::deque<std::size_t> visited_; // the topics Back returns to, the latest last
};

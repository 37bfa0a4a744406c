#pragma once

#include "DialogForm.h"

#include <memory>

namespace Ui {
class TAboutForm;
}
class QPushButton;
class TImage;
class TLabel;
class TPanel;

/// The About window as designed: a fixed tool window without caption buttons whose only focusable
/// control is btnOK, which closes it with the modal result 1. Escape does nothing, since no button
/// cancels. TAboutInfo fills in the texts and the picture.
class TAboutForm : public TDialogForm {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* parent = nullptr);
    ~TAboutForm() override;

private:
    std::unique_ptr<Ui::TAboutForm> ui;

public:
    // The design's controls, owned by the window through Qt's parent links.
    TLabel* ProgramName;
    TLabel* FullVersion;
    TLabel* Copyright;
    TPanel* Panel1;
    QPushButton* btnOK;
    TLabel* CustomLines;
    TPanel* Panel2;
    TImage* Image1;
    TPanel* Panel3;
    TLabel* Label4;
};

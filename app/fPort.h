#pragma once

#include "DialogForm.h"

#include <memory>

namespace Ui {
class TfPortSelect;
}
class QFrame;
class QLabel;
class TBitBtn;
class TSpinEdit;

/// The port dialog: asks for the TCP port to listen on, offering 80. It has no behaviour of its
/// own; its buttons close it with their modal results.
class TfPortSelect : public TDialogForm {
    Q_OBJECT
public:
    explicit TfPortSelect(QWidget* parent = nullptr);
    ~TfPortSelect() override;

private:
    std::unique_ptr<Ui::TfPortSelect> ui;

public:
    // The design's components, owned by the dialog through Qt's parent links.
    QFrame* pnlPortSelect;
    TSpinEdit* sePort;
    TBitBtn* bbtnOk;
    TBitBtn* bbtnCancel;
    QLabel* lblExpln;
};

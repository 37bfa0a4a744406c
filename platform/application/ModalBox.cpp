/*
 * Fixes format and modality before exec(), whose loop the level outlives.
 */
#include "ModalBox.h"

#include "NestingLevel.h"

#include <QMessageBox>

void RunModalBox(QMessageBox& box) {
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    const TNestingLevel level;
    box.exec();
}

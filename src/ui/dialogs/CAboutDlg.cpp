#include "CAboutDlg.h"

#include "ToolIcons.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

// Neighbouring literals without a comma between them join into one entry; a misplaced comma would
// change the number of entries.
const char* const CAboutDlg::kKeyboardTexts[5] = {
    "Keyboard usage for Emberline R5/R7:\nYES = Enter or Y, NO = Esc or N\nArrow keys = Arrow keys,\n"
    "FRZ = F, SEL = Tab or S ",
    "Keyboard usage for CalorScan S-series:\nJoystick = Arrow keys, Enter\nS button = F, Cancel = Esc or N\n"
    "F1 = F1, F2 = F2, - = F3, + = F4",
    "Keyboard usage for CalorScan KR 910:\nJoystick = Arrow keys and Enter key\nPreview/Save button = S\n"
    "Mode button = Esc\nFreeze/Unfreeze = F\nAuto/Manual button = A or F5\nUser-defined buttons = F1 and F2",
    "Keyboard usage for Glintpix:\nNavigation pad = Arrow keys\nLeft selection button = F1 or Enter\n"
    "Right selection button = F2 or Esc\nCamera/Archive button = A\nSave button = S",
    "Keyboard usage for CalorScan T-series:\nNavigation pad = Arrow keys\nMeasure Mode = F1 Info button = F2\n"
    "Setup button = F3 Archive button = F4\nMode button = F5 DC/IR button = F6\nZoom button = F7",
};

const char* const CAboutDlg::kFocusKeysText =
    "Focus keys for every camera:\nF9 = Auto focus (newer cameras; older ones: the Auto focus button)\n"
    "F11 = Focus far, F12 = Focus near, while the key is held";

// The constructor decodes this with fromUtf8, so the sign has to be stored as UTF-8.
const char* const CAboutDlg::kCopyrightText = "Copyright \u00a9 2026 VEXO Systems";

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About VEXO IR Camera Player"));
    // The layout and widgets get the dialog as parent, so Qt deletes them with it.
    auto* layout = new QGridLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(ToolIcons::Application().pixmap(32, 32));
    layout->addWidget(icon, 0, 0, Qt::AlignTop);
    layout->addWidget(new QLabel(QStringLiteral("VEXO IR Camera Player Version 2.1.4"), this), 0, 1);
    auto* copyright = new QLabel(QString::fromUtf8(kCopyrightText), this);
    copyright->setObjectName(QStringLiteral("copyrightText"));
    layout->addWidget(copyright, 1, 1);
    // Rows 0 and 1 are taken. The five key texts fill rows 2 to 6, the focus keys row 7 and the
    // button row 8.
    int row = 2;
    for (const char* text : kKeyboardTexts) {
        auto* label = new QLabel(QString::fromUtf8(text), this);
        // The first text has row 2, so the names run from keyboardText1 to keyboardText5.
        label->setObjectName(QStringLiteral("keyboardText%1").arg(row - 1));
        layout->addWidget(label, row++, 1);
    }
    auto* focusKeys = new QLabel(QString::fromUtf8(kFocusKeysText), this);
    focusKeys->setObjectName(QStringLiteral("focusKeysText"));
    layout->addWidget(focusKeys, row++, 1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons, row, 0, 1, 2);
}

#include "CIPAddressCtrl.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

CIPAddressCtrl::CIPAddressCtrl(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (int i = 0; i < 4; ++i) {
        auto* field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("octet%1").arg(i));
        field->setValidator(new QIntValidator(0, 255, field));
        field->setMaxLength(3);
        field->setAlignment(Qt::AlignCenter);
        field->setFixedWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 8);
        field->installEventFilter(this);
        fields_[i] = field;
        layout->addWidget(field);
        if (i < 3)
            layout->addWidget(new QLabel(QStringLiteral("."), this));
        if (i > 0)
            setTabOrder(fields_[i - 1], field);
    }
    for (int i = 0; i < 3; ++i) {
        QLineEdit* next = fields_[i + 1];
        connect(fields_[i], &QLineEdit::textEdited, this, [field = fields_[i], next](const QString& text) {
            if (text.size() == 3 && field->cursorPosition() == 3) {
                next->setFocus();
                next->selectAll();
            }
        });
    }
}

std::uint32_t CIPAddressCtrl::address() const
{
    std::uint32_t value = 0;
    for (const QLineEdit* field : fields_) {
        const unsigned octet = std::min(field->text().toUInt(), 255u);  // empty reads as 0
        value = (value << 8) | octet;
    }
    return value;
}

void CIPAddressCtrl::setAddress(std::uint32_t hostOrderAddress)
{
    for (int i = 0; i < 4; ++i)
        fields_[i]->setText(QString::number((hostOrderAddress >> (24 - 8 * i)) & 0xFFu));
}

bool CIPAddressCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        for (int i = 0; i < 3; ++i) {
            if (watched == fields_[i] && key->key() == Qt::Key_Period) {
                fields_[i + 1]->setFocus();
                fields_[i + 1]->selectAll();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

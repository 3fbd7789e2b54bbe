#include "CIPAddressCtrl.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>
#include <QToolTip>
#include <QValidator>

namespace {

// Digits of one field (at most three, at most 255); a text with dots passes as intermediate so
// that a pasted address reaches the control, which spreads it over the fields.
class OctetValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        if (input.isEmpty())
            return Acceptable;
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,3}$"));
        if (digits.match(input).hasMatch())
            return input.toInt() <= 255 ? Acceptable : Invalid;
        if (input.contains(QLatin1Char('.')) && CIPAddressCtrl::ParseOctets(input))
            return Intermediate;
        return Invalid;
    }
};

}  // namespace

CIPAddressCtrl::CIPAddressCtrl(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (int i = 0; i < 4; ++i) {
        auto* field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("octet%1").arg(i));
        field->setValidator(new OctetValidator(field));
        field->setAlignment(Qt::AlignCenter);
        field->setFixedWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 8);
        field->installEventFilter(this);
        fields_[i] = field;
        layout->addWidget(field);
        if (i < 3)
            layout->addWidget(new QLabel(QStringLiteral("."), this));
        if (i > 0)
            setTabOrder(fields_[i - 1], field);
        connect(field, &QLineEdit::textEdited, this, [this, i](const QString& text) { OnTextEdited(i, text); });
        connect(field, &QLineEdit::inputRejected, this, [this, i] { ExplainRejection(i); });
    }
    setFocusProxy(fields_[0]);
}

std::optional<std::vector<int>> CIPAddressCtrl::ParseOctets(const QString& text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() > 4)
        return std::nullopt;
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,3}$"));
    std::vector<int> octets;
    for (const QString& part : parts) {
        const QString trimmed = part.trimmed();
        if (!digits.match(trimmed).hasMatch() || trimmed.toInt() > 255)
            return std::nullopt;
        octets.push_back(trimmed.toInt());
    }
    return octets;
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

void CIPAddressCtrl::ExplainRejection(int index)
{
    // Said at the field, as line edits say what they refuse; the field keeps what it held.
    QLineEdit* field = fields_[index];
    QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), QString::fromUtf8(kRangeHint), field);
}

int CIPAddressCtrl::IndexOf(QObject* watched) const
{
    for (int i = 0; i < 4; ++i)
        if (watched == fields_[i])
            return i;
    return -1;
}

void CIPAddressCtrl::MoveTo(int index, bool atEnd)
{
    QLineEdit* field = fields_[index];
    field->setFocus(Qt::OtherFocusReason);
    if (atEnd)
        field->setCursorPosition(field->text().size());
    else
        field->selectAll();  // typing replaces what the field held
}

void CIPAddressCtrl::OnTextEdited(int index, const QString& text)
{
    QLineEdit* field = fields_[index];
    if (text.contains(QLatin1Char('.'))) {
        // Pasted by the mouse or the context menu: the text and what the field held before.
        Spread(index, text);
        return;
    }
    if (text.size() == 3 && field->cursorPosition() == 3 && index < 3) {
        MoveTo(index + 1, false);
        entered_ = {index + 1, Step::Digits};
    }
}

bool CIPAddressCtrl::Spread(int index, const QString& text)
{
    const auto octets = ParseOctets(text);
    if (!octets)
        return false;
    const int count = static_cast<int>(std::min<std::size_t>(octets->size(), 4 - index));
    for (int i = 0; i < count; ++i)
        fields_[index + i]->setText(QString::number((*octets)[i]));
    MoveTo(index + count - 1, true);
    return true;
}

bool CIPAddressCtrl::OnKeyPress(int index, int key)
{
    QLineEdit* field = fields_[index];
    const Step step = entered_.index == index ? entered_.step : Step::None;
    entered_ = {};
    if (key == Qt::Key_Period) {
        if (step == Step::Digits) {
            entered_ = {index, Step::Dot};  // the step the third digit took already
            return true;
        }
        if (index < 3) {
            MoveTo(index + 1, false);
            entered_ = {index + 1, Step::Dot};
        }
        return true;
    }
    if (key == Qt::Key_Backspace && index > 0) {
        if (step == Step::None && (field->cursorPosition() != 0 || field->hasSelectedText()))
            return false;  // an ordinary Backspace inside the field
        // Back over the step to the end of the field before; after a third digit's step the
        // Backspace takes that digit too.
        MoveTo(index - 1, true);
        if (step == Step::Digits)
            fields_[index - 1]->backspace();
        return true;
    }
    // The arrows walk on across the dots.
    if (key == Qt::Key_Left && index > 0 && field->cursorPosition() == 0 && !field->hasSelectedText()) {
        MoveTo(index - 1, true);
        return true;
    }
    if (key == Qt::Key_Right && index < 3 && field->cursorPosition() == field->text().size()
        && !field->hasSelectedText()) {
        fields_[index + 1]->setFocus(Qt::OtherFocusReason);
        fields_[index + 1]->setCursorPosition(0);
        return true;
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9 && field->text() == QStringLiteral("0") && !field->hasSelectedText())
        field->selectAll();  // a lone 0 is no leading digit: the digit typed replaces it
    return false;
}

bool CIPAddressCtrl::eventFilter(QObject* watched, QEvent* event)
{
    const int index = IndexOf(watched);
    if (index >= 0 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A whole address pasted from the keyboard replaces the fields from this one on.
        if (key->matches(QKeySequence::Paste) && QApplication::clipboard()->text().contains(QLatin1Char('.'))) {
            entered_ = {};
            Spread(index, QApplication::clipboard()->text());
            return true;
        }
        if (OnKeyPress(index, key->key()))
            return true;
    }
    if (index >= 0 && event->type() == QEvent::FocusIn && fields_[index]->text() == QStringLiteral("0")) {
        // A lone 0 is selected on entry, so that what is typed or pasted replaces it.
        QTimer::singleShot(0, fields_[index], [field = fields_[index]] {
            if (field->hasFocus() && field->text() == QStringLiteral("0"))
                field->selectAll();
        });
    }
    return QWidget::eventFilter(watched, event);
}

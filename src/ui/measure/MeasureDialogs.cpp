/*
 * Asks for an alarm, an emissivity correction, an isotherm or a fixed span, each in its own modal
 * form. The functions share one path: fill a FormDialog from the current settings, run it, then
 * convert the entries from the shown unit back to kelvin, with an empty result on Cancel.
 * CommandText and CommandOf turn an alarm's command into one editable line and back. For the
 * isotherm and the span the result is an optional inside an optional: the outer one tells whether
 * the user answered, the inner one whether a setting was chosen.
 */
#include "MeasureDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QProcess>
#include <QSpinBox>

namespace {

// A dialog with a form and OK / Cancel.
class FormDialog {
public:
    // The dialog is a member, so the fields die with this object and must be read before it goes
    // out of scope. The form layout is created without a parent; addLayout hands it over to the
    // dialog's outer layout.
    FormDialog(QWidget* parent, const QString& title, const char* name) : dialog(parent), form(new QFormLayout)
    {
        dialog.setWindowTitle(title);
        dialog.setObjectName(QLatin1String(name));
        auto* outer = new QVBoxLayout(&dialog);
        outer->addLayout(form);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        outer->addWidget(buttons);
    }
    // Adds a number row in the shown unit, with two decimals for temperatures and none otherwise.
    // Decimals and range come before the value because the box rounds and clamps what it is given:
    // under its default maximum of 99.99 a value of 45000 would be lost. The rounding also means
    // that 21.537 is read back as 21.54 even if nobody touches it.
    QDoubleSpinBox* Value(const QString& text, const char* name, double value, const ShownUnit& unit,
                          double low = -1e6, double high = 1e6)
    {
        auto* box = new QDoubleSpinBox(&dialog);
        box->setObjectName(QLatin1String(name));
        box->setDecimals(unit.IsTemperature() ? 2 : 0);
        box->setRange(low, high);
        box->setSuffix(unit.Suffix());
        box->setValue(value);
        form->addRow(text, box);
        return box;
    }
    bool Run() { return dialog.exec() == QDialog::Accepted; }

    QDialog dialog;
    QFormLayout* form;
};

QString CommandText(const AlarmCommand& command)
{
    // An empty command gives an empty line, so the edit shows its placeholder.
    if (command.IsEmpty())
        return {};
    QStringList words{QString::fromStdString(command.program)};
    for (const std::string& word : command.arguments)
        words << QString::fromStdString(word);
    // Words with a space or a quote are wrapped in quotes, and each quote inside is tripled, which
    // splitCommand reads as one literal quote. A program path with a space thus stays one word
    // when CommandOf splits the line again.
    for (QString& word : words)
        if (word.contains(QLatin1Char(' ')) || word.contains(QLatin1Char('"')))
            word = QLatin1Char('"') + word.replace(QLatin1Char('"'), QLatin1String("\"\"\"")) + QLatin1Char('"');
    return words.join(QLatin1Char(' '));
}

// The words of a command line: split at spaces, quotes keep words together (QProcess's rule);
// nothing else is interpreted, and no shell ever sees them.
AlarmCommand CommandOf(const QString& text)
{
    AlarmCommand command;
    const QStringList words = QProcess::splitCommand(text);
    // A blank line has no words and gives a command without program or arguments.
    if (words.isEmpty())
        return command;
    command.program = words.front().toStdString();
    for (qsizetype i = 1; i < words.size(); ++i)
        command.arguments.push_back(words[i].toStdString());
    return command;
}

}  // namespace

// Only Cancel gives an empty result. Switching the alarm off is an answer too: enabled is then
// false, and the setup still carries everything entered in the form.
std::optional<AlarmChoice> AskAlarm(QWidget* parent, const QString& label, const std::optional<AlarmSetup>& current,
                                    const ShownUnit& unit)
{
    const AlarmSetup shown = current.value_or(AlarmSetup{});
    FormDialog form(parent, QStringLiteral("Alarm of %1").arg(label), "alarmDialog");
    auto* enabled = new QCheckBox(QStringLiteral("&Alarm on"), &form.dialog);
    enabled->setObjectName(QStringLiteral("alarmEnabled"));
    enabled->setChecked(true);
    form.form->addRow(enabled);
    auto* condition = new QComboBox(&form.dialog);
    condition->setObjectName(QStringLiteral("alarmCondition"));
    condition->addItems({QStringLiteral("Maximum above"), QStringLiteral("Minimum below"), QStringLiteral("Average above")});
    // The list index is used as the enum's value here and when the form is read, so the items must
    // keep the order of AlarmCondition.
    condition->setCurrentIndex(static_cast<int>(shown.rule.condition));
    form.form->addRow(QStringLiteral("C&ondition:"), condition);
    // A present threshold is converted from kelvin, while the starting value 40 for a new alarm is
    // already in the shown unit.
    const double threshold = current ? unit.FromKelvin(shown.rule.threshold) : (unit.IsTemperature() ? 40 : 0);
    auto* thresholdBox = form.Value(QStringLiteral("&Threshold:"), "alarmThreshold", threshold, unit);
    // Hysteresis is a difference and must not get the scale's offset: 2 K are 2 degrees Celsius,
    // not -271.15.
    auto* hysteresis = form.Value(QStringLiteral("&Hysteresis:"), "alarmHysteresis",
                                  unit.DifferenceFromKelvin(shown.rule.hysteresis), unit, 0, 1e5);
    auto* dwell = new QDoubleSpinBox(&form.dialog);
    dwell->setObjectName(QStringLiteral("alarmDwell"));
    dwell->setRange(0, 3600);
    dwell->setDecimals(1);
    dwell->setSuffix(QStringLiteral(" s"));
    // Kept in milliseconds, shown in seconds: 1500 appears as 1.5 s.
    dwell->setValue(shown.rule.dwell.count() / 1000.0);
    form.form->addRow(QStringLiteral("&Dwell:"), dwell);
    auto* snapshot = new QCheckBox(QStringLiteral("Take a &snapshot"), &form.dialog);
    snapshot->setObjectName(QStringLiteral("alarmSnapshot"));
    snapshot->setChecked(shown.actions.snapshot);
    form.form->addRow(snapshot);
    auto* record = new QSpinBox(&form.dialog);
    record->setObjectName(QStringLiteral("alarmRecordSeconds"));
    record->setRange(0, 3600);
    record->setSuffix(QStringLiteral(" s"));
    // Shown in place of the minimum, so 0 seconds reads as no recording.
    record->setSpecialValueText(QStringLiteral("no recording"));
    record->setValue(shown.actions.recordSeconds);
    form.form->addRow(QStringLiteral("&Record for:"), record);
    auto* recordLocal = new QCheckBox(QStringLiteral("Record a &local camera too (rebuilds its graph)"), &form.dialog);
    recordLocal->setObjectName(QStringLiteral("alarmRecordLocal"));
    recordLocal->setChecked(shown.actions.recordLocal);
    form.form->addRow(recordLocal);
    auto* command = new QLineEdit(CommandText(shown.actions.command), &form.dialog);
    command->setObjectName(QStringLiteral("alarmCommand"));
    command->setPlaceholderText(QStringLiteral("program and arguments (no shell)"));
    form.form->addRow(QStringLiteral("Co&mmand:"), command);
    thresholdBox->setFocus();
    thresholdBox->selectAll();
    if (!form.Run())
        return std::nullopt;
    AlarmChoice choice;
    choice.enabled = enabled->isChecked();
    choice.setup.rule.condition = static_cast<AlarmCondition>(condition->currentIndex());
    choice.setup.rule.threshold = unit.ToKelvin(thresholdBox->value());
    choice.setup.rule.hysteresis = unit.DifferenceToKelvin(hysteresis->value());
    choice.setup.rule.dwell = std::chrono::milliseconds(static_cast<long long>(dwell->value() * 1000));
    choice.setup.actions.snapshot = snapshot->isChecked();
    choice.setup.actions.recordSeconds = record->value();
    choice.setup.actions.recordLocal = recordLocal->isChecked();
    choice.setup.actions.command = CommandOf(command->text());
    return choice;
}

// With an empty label there is no own-values box and the choice always counts as own. With a label
// the user can untick the box; the two values are still read and checked then.
std::optional<CorrectionChoice> AskCorrection(QWidget* parent, const QString& label,
                                              const EmissivityCorrection& current, bool hasOwn, const ShownUnit& unit)
{
    FormDialog form(parent, label.isEmpty() ? QStringLiteral("Emissivity") : QStringLiteral("Emissivity of %1").arg(label),
                    "emissivityDialog");
    QCheckBox* own = nullptr;
    if (!label.isEmpty()) {
        own = new QCheckBox(QStringLiteral("&Own values for this region"), &form.dialog);
        own->setObjectName(QStringLiteral("ownCorrection"));
        own->setChecked(true);
        form.form->addRow(own);
    }
    (void)hasOwn;
    auto* emissivity = new QDoubleSpinBox(&form.dialog);
    emissivity->setObjectName(QStringLiteral("emissivity"));
    emissivity->setRange(kMinimumEmissivity, kMaximumEmissivity);
    emissivity->setDecimals(2);
    emissivity->setSingleStep(0.01);
    emissivity->setValue(current.emissivity);
    form.form->addRow(QStringLiteral("&Emissivity:"), emissivity);
    // The reflected temperature needs a temperature scale even when the shown unit is not one, so
    // CentiKelvin stands in for that case.
    const ShownUnit temperature{unit.IsTemperature() ? unit.scale : TemperatureScale::CentiKelvin, unit.fahrenheit};
    auto* reflected = form.Value(QStringLiteral("&Reflected temperature:"), "reflected",
                                 temperature.FromKelvin(current.reflectedKelvin), temperature, -200, 2000);
    emissivity->setFocus();
    emissivity->selectAll();
    if (!form.Run())
        return std::nullopt;
    CorrectionChoice choice;
    choice.own = !own || own->isChecked();
    choice.correction = {emissivity->value(), temperature.ToKelvin(reflected->value())};
    // A refused pair of values gives the same empty result as Cancel.
    if (!IsValidCorrection(choice.correction))
        return std::nullopt;
    return choice;
}

std::optional<std::optional<Isotherm>> AskIsotherm(QWidget* parent, const std::optional<Isotherm>& current,
                                                   const ShownUnit& unit)
{
    FormDialog form(parent, QStringLiteral("Isotherm"), "isothermDialog");
    auto* band = new QComboBox(&form.dialog);
    band->setObjectName(QStringLiteral("isothermBand"));
    band->addItems({QStringLiteral("None"), QStringLiteral("Above"), QStringLiteral("Below"), QStringLiteral("Between")});
    // "None" comes before the bands, so the list index is the enum's value plus one, and reading
    // takes one off again. Without a current isotherm the form starts at index 1, "Above".
    band->setCurrentIndex(current ? static_cast<int>(current->band) + 1 : 1);
    form.form->addRow(QStringLiteral("&Band:"), band);
    const double lowDefault = unit.IsTemperature() ? 30 : 0;
    auto* lower = form.Value(QStringLiteral("&Lower:"), "isothermLower",
                             current ? unit.FromKelvin(current->lower) : lowDefault, unit);
    auto* upper = form.Value(QStringLiteral("&Upper:"), "isothermUpper",
                             current ? unit.FromKelvin(current->upper) : lowDefault + 10, unit);
    band->setFocus();
    if (!form.Run())
        return std::nullopt;
    // The outer optional is filled and the inner one empty: the user chose to have no isotherm.
    // Returning std::nullopt here would mean Cancel instead.
    if (band->currentIndex() == 0)
        return std::optional<Isotherm>();
    Isotherm chosen{static_cast<IsothermBand>(band->currentIndex() - 1), unit.ToKelvin(lower->value()),
                    unit.ToKelvin(upper->value())};
    // Only a band between two limits needs them in order: 40 and 30 become 30 and 40. For the
    // other bands a swap would move a limit into the field where it was not entered.
    if (chosen.band == IsothermBand::Between && chosen.upper < chosen.lower)
        std::swap(chosen.lower, chosen.upper);
    return std::optional(chosen);
}

std::optional<std::optional<FixedSpan>> AskSpan(QWidget* parent, const std::optional<FixedSpan>& current,
                                                const ShownUnit& unit)
{
    FormDialog form(parent, QStringLiteral("Temperature Span"), "spanDialog");
    auto* fixed = new QCheckBox(QStringLiteral("&Fixed span (else automatic gain)"), &form.dialog);
    fixed->setObjectName(QStringLiteral("spanFixed"));
    fixed->setChecked(current.has_value());
    form.form->addRow(fixed);
    // The span's kelvin flag tells whether its limits are temperatures. If that does not match the
    // shown unit, the numbers cannot be carried over, and the form offers 15 to 45 or 0 to 65535
    // instead.
    const bool sameUnit = current && current->kelvin == unit.IsTemperature();
    auto* low = form.Value(QStringLiteral("&Low:"), "spanLow",
                           sameUnit ? unit.FromKelvin(current->low) : (unit.IsTemperature() ? 15 : 0), unit);
    auto* high = form.Value(QStringLiteral("&High:"), "spanHigh",
                            sameUnit ? unit.FromKelvin(current->high) : (unit.IsTemperature() ? 45 : 65535), unit);
    fixed->setFocus();
    if (!form.Run())
        return std::nullopt;
    // Automatic gain is an answer, not a Cancel, so the outer optional is filled; the two limits
    // are ignored.
    if (!fixed->isChecked())
        return std::optional<FixedSpan>();
    FixedSpan span{unit.ToKelvin(low->value()), unit.ToKelvin(high->value()), unit.IsTemperature()};
    if (span.high < span.low)
        std::swap(span.low, span.high);
    // After the swap only equal limits get here: 30 and 30 span nothing, and the result is empty
    // as on Cancel.
    if (span.high <= span.low)
        return std::nullopt;
    return std::optional(span);
}

/*
 * Turns a camera's measurement setup into compact JSON and back, and stores that text in the
 * settings under a key made from the camera's identity. Saving runs from SaveSetup through
 * SetupToJson to the small writers for shapes and alarms; loading takes the same path back through
 * SetupFromJson. Reading is lenient: an entry that fails its check is dropped and the rest is
 * kept. SpanCounts stands apart and converts a stored colour span to the counts of the current
 * stream.
 */
#include "MeasurementSetup.h"

#include "Overloaded.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QUrl>

#include <algorithm>
#include <array>

namespace {

// The position in each table is the numeric value of the matching enumerator, because writing
// indexes by the enum and reading casts the index back. Reordering either side alone would change
// the meaning of stored setups, and renaming an entry makes stored ones unreadable.
constexpr std::array<const char*, 3> kConditionNames{"maximum-above", "minimum-below", "average-above"};
constexpr std::array<const char*, 3> kBandNames{"above", "below", "between"};

// Gives the position of name, or -1 for an unknown one. A missing JSON key arrives here as an
// empty string and so also ends as -1.
template <std::size_t N>
int IndexOf(const std::array<const char*, N>& names, const QString& name)
{
    for (std::size_t i = 0; i < N; ++i)
        if (name == QLatin1String(names[i]))
            return static_cast<int>(i);
    return -1;
}

// The visitor needs a lambda for every alternative of RegionShape, so a new kind of shape fails to
// compile here until it is given a JSON form. ShapeFromJson has no such check and must be extended
// by hand.
QJsonObject ShapeToJson(const RegionShape& shape)
{
    return std::visit(Overloaded{
                          [](const SpotRegion& spot) {
                              return QJsonObject{{"kind", "spot"}, {"x", spot.x}, {"y", spot.y}, {"mean3x3", spot.mean3x3}};
                          },
                          [](const BoxRegion& box) {
                              return QJsonObject{{"kind", "box"}, {"x", box.x}, {"y", box.y}, {"width", box.width},
                                                 {"height", box.height}};
                          },
                          [](const LineRegion& line) {
                              return QJsonObject{{"kind", "line"}, {"x1", line.x1}, {"y1", line.y1}, {"x2", line.x2},
                                                 {"y2", line.y2}};
                          },
                      },
                      shape);
}

std::optional<RegionShape> ShapeFromJson(const QJsonObject& object)
{
    const QString kind = object.value("kind").toString();
    // A coordinate that is missing or not a whole number reads as 0, so it does not reject the
    // shape by itself. For a box that same 0 as width or height does reject it.
    const auto at = [&](const char* key) { return object.value(QLatin1String(key)).toInt(); };
    if (kind == "spot")
        return SpotRegion{at("x"), at("y"), object.value("mean3x3").toBool()};
    if (kind == "box" && at("width") > 0 && at("height") > 0)
        return BoxRegion{at("x"), at("y"), at("width"), at("height")};
    if (kind == "line")
        return LineRegion{at("x1"), at("y1"), at("x2"), at("y2")};
    return std::nullopt;
}

QJsonObject AlarmToJson(const AlarmSetup& alarm)
{
    QJsonArray arguments;
    for (const std::string& word : alarm.actions.command.arguments)
        arguments.append(QString::fromStdString(word));
    return {{"condition", kConditionNames[static_cast<std::size_t>(alarm.rule.condition)]},
            {"threshold", alarm.rule.threshold},
            {"hysteresis", alarm.rule.hysteresis},
            {"dwellMs", static_cast<qint64>(alarm.rule.dwell.count())},
            {"snapshot", alarm.actions.snapshot},
            {"recordSeconds", alarm.actions.recordSeconds},
            {"recordLocal", alarm.actions.recordLocal},
            {"program", QString::fromStdString(alarm.actions.command.program)},
            {"arguments", arguments}};
}

std::optional<AlarmSetup> AlarmFromJson(const QJsonObject& object)
{
    const int condition = IndexOf(kConditionNames, object.value("condition").toString());
    // Condition and threshold are the two required fields. A region without an alarm passes an
    // empty object, which stops here and gives none.
    if (condition < 0 || !object.value("threshold").isDouble())
        return std::nullopt;
    AlarmSetup alarm;
    alarm.rule.condition = static_cast<AlarmCondition>(condition);
    alarm.rule.threshold = object.value("threshold").toDouble();
    alarm.rule.hysteresis = object.value("hysteresis").toDouble();
    alarm.rule.dwell = std::chrono::milliseconds(object.value("dwellMs").toInteger());
    // A missing "snapshot" counts as true, the same default as in AlarmActions; the other fields
    // fall back to zero, false or empty.
    alarm.actions.snapshot = object.value("snapshot").toBool(true);
    // A negative length becomes 0, which means no recording.
    alarm.actions.recordSeconds = std::max(0, object.value("recordSeconds").toInt());
    alarm.actions.recordLocal = object.value("recordLocal").toBool();
    alarm.actions.command.program = object.value("program").toString().toStdString();
    for (const QJsonValue& word : object.value("arguments").toArray())
        alarm.actions.command.arguments.push_back(word.toString().toStdString());
    return alarm;
}

// Serves both a region's own correction and the setup's general one, since both use the same two
// keys. "emissivity" decides whether there is a correction: "reflected" without it is ignored,
// while a missing "reflected" takes the default.
std::optional<EmissivityCorrection> CorrectionFromJson(const QJsonObject& object)
{
    if (!object.contains("emissivity"))
        return std::nullopt;
    const EmissivityCorrection correction{object.value("emissivity").toDouble(),
                                          object.value("reflected").toDouble(kDefaultReflectedKelvin)};
    return IsValidCorrection(correction) ? std::optional(correction) : std::nullopt;
}

}  // namespace

QByteArray SetupToJson(const MeasurementSetup& setup)
{
    QJsonArray regions;
    for (const MeasurementRegion& region : setup.regions) {
        QJsonObject object = ShapeToJson(region.shape);
        object.insert("label", QString::fromStdString(region.label));
        if (region.correction) {
            object.insert("emissivity", region.correction->emissivity);
            object.insert("reflected", region.correction->reflectedKelvin);
        }
        // Alarms are reached through their region's label, so an alarm whose label matches no
        // region is not written and is gone after the next load.
        if (const auto alarm = setup.alarms.find(region.label); alarm != setup.alarms.end())
            object.insert("alarm", AlarmToJson(alarm->second));
        regions.append(object);
    }
    QJsonObject root{{"regions", regions},
                     {"spotMean", setup.spotMean},
                     {"emissivity", setup.correction.emissivity},
                     {"reflected", setup.correction.reflectedKelvin}};
    if (setup.isotherm)
        root.insert("isotherm", QJsonObject{{"band", kBandNames[static_cast<std::size_t>(setup.isotherm->band)]},
                                            {"lower", setup.isotherm->lower},
                                            {"upper", setup.isotherm->upper}});
    if (setup.span)
        root.insert("span", QJsonObject{{"low", setup.span->low},
                                        {"high", setup.span->high},
                                        {"unit", setup.span->kelvin ? "kelvin" : "signal"}});
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

MeasurementSetup SetupFromJson(const QByteArray& json)
{
    MeasurementSetup setup;
    // Text that is empty or not JSON gives a null document, whose object is empty. The lookups
    // below then find nothing and the result is a default setup, which is what LoadSetup returns
    // for an unknown camera.
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    for (const QJsonValue& value : root.value("regions").toArray()) {
        const QJsonObject object = value.toObject();
        const auto shape = ShapeFromJson(object);
        const std::string label = object.value("label").toString().toStdString();
        // Skipping the region also skips its alarm. A label is required because it is the key that
        // ties the two together.
        if (!shape || label.empty())
            continue;
        setup.regions.push_back({*shape, label, CorrectionFromJson(object)});
        if (const auto alarm = AlarmFromJson(object.value("alarm").toObject()))
            setup.alarms[label] = *alarm;
    }
    setup.spotMean = root.value("spotMean").toBool();
    // Without a valid stored correction the default one in setup stays in place.
    if (const auto correction = CorrectionFromJson(root))
        setup.correction = *correction;
    const QJsonObject isotherm = root.value("isotherm").toObject();
    if (const int band = IndexOf(kBandNames, isotherm.value("band").toString()); band >= 0)
        setup.isotherm = Isotherm{static_cast<IsothermBand>(band), isotherm.value("lower").toDouble(),
                                  isotherm.value("upper").toDouble()};
    const QJsonObject span = root.value("span").toObject();
    // The upper bound must lie strictly above the lower, so an empty or reversed span is not
    // restored. A unit other than "signal", or none, is taken as kelvin.
    if (span.value("low").isDouble() && span.value("high").toDouble() > span.value("low").toDouble())
        setup.span = FixedSpan{span.value("low").toDouble(), span.value("high").toDouble(),
                               span.value("unit").toString() != "signal"};
    return setup;
}

std::optional<GainRange> SpanCounts(const FixedSpan& span, TemperatureScale scale)
{
    const bool kelvin = scale != TemperatureScale::Signal;
    // No conversion exists between the two units: a span of 295 to 310 K says nothing about a
    // stream of plain signal counts, so it yields none there.
    if (span.kelvin != kelvin)
        return std::nullopt;
    const auto count = [&](double value) {
        // Signal bounds are already counts and are just limited to the 16-bit range; 70000 becomes
        // 65535.
        return kelvin ? static_cast<double>(KelvinToCount(value, scale)) : std::clamp(value, 0.0, 65535.0);
    };
    return GainRange{count(span.low), count(span.high)};
}

QString SetupKey(const std::string& identity)
{
    // Percent-encoding leaves ASCII characters only, so the Latin-1 conversion loses nothing.
    // "/dev/video0" becomes "%2Fdev%2Fvideo0".
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(identity)));
}

void SaveSetup(QSettings& store, const std::string& identity, const MeasurementSetup& setup)
{
    // The group must be closed again before returning, as the caller's store would otherwise go on
    // resolving its keys inside it.
    store.beginGroup(QLatin1String(kMeasurementGroup));
    store.setValue(SetupKey(identity), QString::fromUtf8(SetupToJson(setup)));
    store.endGroup();
}

MeasurementSetup LoadSetup(QSettings& store, const std::string& identity)
{
    store.beginGroup(QLatin1String(kMeasurementGroup));
    const QString json = store.value(SetupKey(identity)).toString();
    store.endGroup();
    return SetupFromJson(json.toUtf8());
}

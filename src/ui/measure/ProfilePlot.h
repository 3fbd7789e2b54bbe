#pragma once

#include "RegionReading.h"

#include <QWidget>

#include <vector>

// The profile of a measurement line: its pixels' values from its first end to its second, drawn
// as a polyline with the minimum and maximum written at the side. Values below range leave gaps.
// Plain painting, no chart library: it is redrawn a few times a second at most.
//
// Threading: user-interface thread.
class ProfilePlot : public QWidget {
    Q_OBJECT
public:
    explicit ProfilePlot(QWidget* parent = nullptr);

    // title: the line's label; values in the reading's unit; texts of minimum and maximum.
    void SetProfile(const QString& title, std::vector<ReadingValue> values, const QString& minimumText,
                    const QString& maximumText);
    void Clear(const QString& why);
    const std::vector<ReadingValue>& Values() const { return values_; }
    QSize sizeHint() const override { return {320, 140}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    std::vector<ReadingValue> values_;
    QString minimumText_;
    QString maximumText_;
};

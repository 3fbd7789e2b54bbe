#pragma once

#include "RecordingTask.h"

#include <QWidget>

// Each region's maximum (solid) and average (dashed) over a whole recording, against the time
// from its first frame: a plain chart drawn with QPainter, values in the unit shown (degrees
// Celsius or Fahrenheit, or counts for a recording without temperatures).
//
// Threading: user-interface thread.
class RegionChart : public QWidget {
    Q_OBJECT
public:
    explicit RegionChart(QWidget* parent = nullptr);

    void SetStatistics(RegionStatistics statistics, bool fahrenheit);
    const RegionStatistics& Statistics() const { return statistics_; }
    // A line of text over the chart instead of curves (reading..., no regions).
    void SetNote(const QString& note);
    QSize sizeHint() const override { return {480, 220}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double Shown(double value) const;

    RegionStatistics statistics_;
    bool fahrenheit_ = false;
    QString note_;
};

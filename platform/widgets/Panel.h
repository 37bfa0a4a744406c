#pragma once

#include <QPalette>
#include <QWidget>

/// A panel without caption: filled with its colour, optionally framed by a raised one-pixel outer
/// bevel, light on the top and left edges and dark on the bottom and right edges. A border inside
/// the bevel would be painted in the panel's own colour, so children are simply placed from the
/// panel's top-left corner.
class TPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(TBevelCut bevelOuter READ BevelOuter WRITE setBevelOuter)
    Q_PROPERTY(QPalette::ColorRole color READ Color WRITE setColor)
public:
    enum TBevelCut { bvNone, bvRaised };
    Q_ENUM(TBevelCut)

    explicit TPanel(QWidget* parent = nullptr);

    TBevelCut BevelOuter() const { return bevelOuter_; }
    void setBevelOuter(TBevelCut bevel);
    QPalette::ColorRole Color() const { return backgroundRole(); }
    void setColor(QPalette::ColorRole color) { setBackgroundRole(color); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TBevelCut bevelOuter_ = bvRaised;
};

#pragma once

#include <QPalette>
#include <QWidget>

/// A panel without caption: filled with its colour, optionally framed by a raised one-pixel outer
/// bevel, light on the top and left edges and dark on the bottom and right edges. A border inside
/// the bevel would be painted in the panel's own colour, so children are simply placed from the
/// panel's top-left corner.
class TPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(TBevelCut BevelOuter READ BevelOuter WRITE SetBevelOuter)
    Q_PROPERTY(QPalette::ColorRole Color READ Color WRITE SetColor)
public:
    enum TBevelCut { bvNone, bvRaised };
    Q_ENUM(TBevelCut)

    explicit TPanel(QWidget* parent = nullptr);

    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut bevel);
    QPalette::ColorRole Color() const { return backgroundRole(); }
    void SetColor(QPalette::ColorRole color) { setBackgroundRole(color); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TBevelCut bevelOuter_ = bvRaised;
};

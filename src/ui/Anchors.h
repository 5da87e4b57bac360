#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <vector>

class QWidget;

namespace tavrinel {

// Which edges of its parent a control keeps its distance to.
struct TAnchorSet {
    bool left = true;
    bool top = true;
    bool right = false;
    bool bottom = false;

    // "left,top,right" and the like; an absent or empty text means left and top.
    static TAnchorSet Parse(const QString& text);
};

// A control's rectangle after its parent went from `designParent` to `parent`:
// an edge anchored on both sides stretches; anchored on the far side only, the
// control moves with that edge; anchored on neither, its centre keeps the same
// proportion of the parent's extent.
QRect AnchoredRect(const QRect& design, QSize designParent, QSize parent, TAnchorSet anchors);

// Keeps the direct children of a container in place as the container resizes.
// Children declare their anchors in the dynamic property "anchors"; a child
// with the dynamic property "dock" set to "bottom" spans the bottom edge.
class TAnchors {
public:
    explicit TAnchors(QWidget* container);

    void Apply();
    // Takes the child's current rectangle as its new reference, after code
    // moved it.
    void Rebase(QWidget* child);

private:
    struct Entry {
        QWidget* widget;
        QRect design;
        QSize designParent;
        TAnchorSet anchors;
        bool dockBottom;
    };

    QWidget* container_;
    std::vector<Entry> entries_;
};

} // namespace tavrinel

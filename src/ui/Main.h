#pragma once

#include "generation/Selection.h"
#include "store/SQLConnection.h"
#include "ui/Anchors.h"
#include "ui/MemoLines.h"
#include "ui_Main.h"

#include <QList>
#include <QTimer>
#include <QWidget>
#include <optional>

class QCheckBox;

namespace tavrinel {

// The main window. Its controls come from the form description (Main.ui) and
// are members under their form names; the window itself only turns events
// into calls of the generation code.
class TForm1 : public QWidget, public Ui::TForm1 {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);

    // Non-visual members.
    TSQLConnection SQLConnection;
    QTimer Timer;

    // One generation pass on the current selection into mResult.
    void GenerateName();
    TSelection ReadSelection() const;
    // The 30 category check boxes in the order a pass visits them.
    QList<QCheckBox*> CategoryBoxes() const;
    const TStrings& Output() const { return output_; }
    // The window's outer height, frame and caption bar included.
    int OuterHeight() const;

public slots:
    void BGenerateClick();
    void CInformationsClick();
    void RadioButton1Click();
    void TimerTimer();
    void LinkLabelLinkClick(const QString& link);

protected:
    void FormShow();
    void FormResize();

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ArmTimer();
    void CentreOnScreenOnce();
    void ApplyMinimumOuterSize();
    void OuterSizeMayHaveChanged();

    TMemoLines output_;
    std::optional<TAnchors> anchors_;
    QSize minimumOuterSize_;
    QSize lastOuterSize_;
    bool shown_ = false;
};

} // namespace tavrinel

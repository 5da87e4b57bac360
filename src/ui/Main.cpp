/*
 * Connects the main window's events to the generation code. Show, resize, move and activation
 * events feed a minimum-size correction, and the first show runs a one-time setup. The Generate
 * button and the first show both arm a single-shot timer. When the timer fires it opens the
 * database connection if it is not yet open; otherwise it reads the selection from the form
 * controls and runs one pass into the memo through output_. Every handler runs inside
 * RunEventHandler, so an exception is reported instead of unwinding through Qt.
 */
#include "Main.h"

#include "generation/GenerationPass.h"
#include "ui/BuildSettings.h"
#include "ui/ErrorReporting.h"
#include "ui/Shell.h"

#include <QApplication>
#include <QCheckBox>
#include <QScreen>

namespace tavrinel {

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    setupUi(this);
    // The form's minimum size is meant for the outer frame; the frame's own
    // thickness is only known once the window is on screen.
    minimumOuterSize_ = minimumSize();
    // This comes after setupUi, because mResult exists only once the form is built.
    output_.Attach(mResult);
    anchors_.emplace(this);

    // A 1 ms single-shot timer moves the work onto the event loop, so the click or show handler
    // returns before the pass runs.
    Timer.setInterval(1);
    Timer.setSingleShot(true);
    connect(&Timer, &QTimer::timeout, this, &TForm1::TimerTimer);
}

void TForm1::GenerateName() {
    RunGenerationPass(ReadSelection(), SQLConnection, output_);
}

TSelection TForm1::ReadSelection() const {
    TSelection selection;
    // Combo box indices are cast straight to the enums, so the item order in the form must match
    // the enum order.
    selection.nameFormat = static_cast<TNameFormat>(CName->currentIndex());
    selection.gender = static_cast<TGender>(CGender->currentIndex());
    selection.categoryMode =
        RadioButton2->isChecked() ? TCategoryMode::Specific : TCategoryMode::All;
    for (const QCheckBox* box : CategoryBoxes()) {
        if (box->isChecked())
            selection.categories.append(box->text());
    }
    selection.includeInformation = CInformations->isChecked();
    selection.countryIndex = Ccountry->currentIndex();
    selection.country = Ccountry->currentText();
    selection.informationKind = static_cast<TInformationKind>(Catype->currentIndex());
    return selection;
}

QList<QCheckBox*> TForm1::CategoryBoxes() const {
    // The form creates the boxes in visit order.
    return Panel1->findChildren<QCheckBox*>(QString(), Qt::FindDirectChildrenOnly);
}

int TForm1::OuterHeight() const {
    return frameGeometry().height();
}

void TForm1::BGenerateClick() {
    RunEventHandler([this] { ArmTimer(); });
}

void TForm1::TimerTimer() {
    RunEventHandler([this] {
        Timer.stop();
        // Opening the connection ends this firing, and nothing here re-arms the timer. A pass
        // therefore runs only on a later firing.
        if (!SQLConnection.Connected()) {
            SQLConnection.Open();
            return;
        }
        GenerateName();
    });
}

void TForm1::RadioButton1Click() {
    RunEventHandler([this] { Panel1->setEnabled(RadioButton2->isChecked()); });
}

void TForm1::CInformationsClick() {
    RunEventHandler([this] {
        const bool enabled = CInformations->isChecked();
        // Children that were disabled on their own would stay disabled when only the panel is
        // enabled, so each direct child is set as well.
        PInfo->setEnabled(enabled);
        for (QWidget* control :
             PInfo->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            control->setEnabled(enabled);
    });
}

void TForm1::LinkLabelLinkClick(const QString& link) {
    // The lambda captures the link by reference; that is fine because RunEventHandler calls it
    // before this handler returns.
    RunEventHandler([&link] { ShellOpen(link); });
}

void TForm1::FormShow() {
    const QString title = QStringLiteral("Tavrinel");
    setWindowTitle(title);
    QApplication::setApplicationDisplayName(title);

    LinkLabel->SetLink(QString::fromUtf8(LinkTarget), QString::fromUtf8(LinkText));
    LinkLabel->adjustSize();
    // After adjustSize fits the label to its new text, the label is centred horizontally. Rebase
    // then makes this position the anchors' reference, so the next Apply does not move it back.
    LinkLabel->move((width() - LinkLabel->width()) / 2, LinkLabel->y());
    anchors_->Rebase(LinkLabel);

    ArmTimer();
}

void TForm1::FormResize() {
    mResult->setVerticalScrollBarPolicy(OuterHeight() >= 708 ? Qt::ScrollBarAlwaysOff
                                                             : Qt::ScrollBarAlwaysOn);
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Later show events, such as after a hide, skip the minimum-size, centring and FormShow steps.
    if (shown_)
        return;
    shown_ = true;
    ApplyMinimumOuterSize();
    CentreOnScreenOnce();
    RunEventHandler([this] { FormShow(); });
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    anchors_->Apply();
    OuterSizeMayHaveChanged();
}

void TForm1::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // The window manager may add its frame after the first resize.
    OuterSizeMayHaveChanged();
}

void TForm1::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Some window managers only report their frame once the window is active.
    if (event->type() == QEvent::ActivationChange)
        OuterSizeMayHaveChanged();
}

void TForm1::OuterSizeMayHaveChanged() {
    ApplyMinimumOuterSize();
    const QSize outer = frameGeometry().size();
    // Move and activation events also call here, so FormResize runs only when the outer size has
    // really changed.
    if (outer == lastOuterSize_)
        return;
    lastOuterSize_ = outer;
    RunEventHandler([this] { FormResize(); });
}

void TForm1::ArmTimer() {
    // Arming an armed timer must not restart its countdown.
    if (!Timer.isActive())
        Timer.start();
}

void TForm1::CentreOnScreenOnce() {
    // With no screen the window keeps its position.
    const QScreen* target = screen();
    if (!target)
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(target->availableGeometry().center());
    move(frame.topLeft());
}

void TForm1::ApplyMinimumOuterSize() {
    // With a form minimum of 400×300 and a frame adding 16×39, the client minimum becomes 384×261,
    // which keeps the whole window at least 400×300.
    const QSize frame = frameGeometry().size() - size();
    const QSize minimum = minimumOuterSize_ - frame;
    if (minimum != minimumSize())
        setMinimumSize(minimum);
}

} // namespace tavrinel

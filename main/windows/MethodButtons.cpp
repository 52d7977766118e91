/*
 * Turns a click on a slot's button into the current method in ExamState. RefreshMeasurementButtons
 * paints the buttons from the shared Slots record, and a click reads that record afresh, so a slot
 * edited in between acts by its new content. A plain slot is taken at once; one with sub-methods
 * goes through a modal chooser, and a refusal there puts the earlier slot and caption back.
 */
#include "main/windows/MethodButtons.h"

#include <QFontMetrics>
#include <QToolButton>

#include "methods/windows/SubMethodChoosers.h"
#include "platform/Dialogs.h"
#include "platform/windows/MessageBoxes.h"
#include "platform/windows/Interface.h"

namespace lv {

MethodButtons::MethodButtons(const std::array<QToolButton*, kMenuSlots>& buttons, Records& records,
                             MethodButtonsHost host)
    : buttons_(buttons), r_(records), host_(std::move(host)) {
    for (int i = 0; i < kMenuSlots; ++i) {
        QToolButton* b = buttons_[size_t(i)];
        if (!b) continue;
        // Until the first refresh, Caption answers with the text the button came with.
        captions_[size_t(i)] = b->text();
        // The button is the context object, so Qt drops the connection if the button dies first;
        // the destructor covers the other order, where the lambda would keep a dangling this.
        connections_.push_back(QObject::connect(b, &QToolButton::clicked, b, [this, i] { btnSpeedButtonClick(i); }));
    }
}

MethodButtons::~MethodButtons() {
    for (const auto& c : connections_) QObject::disconnect(c);
}

void MethodButtons::RefreshMeasurementButtons() {
    for (int i = 0; i < kMenuSlots; ++i) {
        QToolButton* b = buttons_[size_t(i)];
        if (!b) continue;
        const QString& name = r_.Slots.name[i];
        captions_[size_t(i)] = name;
        const int room = b->width() - 4;
        plat::fitFontToText(b, name, kMethodButtonPoints, room, kMethodButtonMinPoints);
        // Measured after the fitting, with the font the button has by then; a button 100 pixels
        // wide leaves 96 for the text.
        b->setText(QFontMetrics(b->font()).elidedText(name, Qt::ElideRight, room));
        b->setVisible(r_.Slots.inUse[i] != 0);
    }
}

QString MethodButtons::Caption(int slot) const {
    if (slot < 0 || slot >= kMenuSlots) return {};
    return captions_[size_t(slot)];
}

QDialog& MethodButtons::chooser(bool several) {
    if (several) {
        if (FormSetMeasurFix) return *FormSetMeasurFix;
        // Built on first need and kept for later clicks.
        if (!ownSeveral_) ownSeveral_ = std::make_unique<TFormSetMeasurFix>(r_.State, r_.Slots);
        return *ownSeveral_;
    }
    if (FormMenuMeasurment) return *FormMenuMeasurment;
    if (!ownOne_) ownOne_ = std::make_unique<TFormMenuMeasurment>(r_.State, r_.Slots);
    return *ownOne_;
}

void MethodButtons::btnSpeedButtonClick(int slot) {
    if (slot < 0 || slot >= kMenuSlots) return;
    ExamState& s = r_.State;
    const MethodMenuSlots& m = r_.Slots;
    if (m.hasSubmenus[slot] == 0) {
        s.currentMethodId = m.methodId[slot];
        s.currentMethodCaption = m.name[slot];
        s.currentSlot = uint8_t(slot);
        if (host_.ResetCurrentEye) host_.ResetCurrentEye();
        return;
    }
    // The chooser shows the slot's sub-methods under the slot's name.
    const uint8_t previousSlot = s.currentSlot;
    // Slot and caption are saved before the next two lines overwrite them.
    const QString previousCaption = s.currentMethodCaption;
    s.currentMethodCaption = m.name[slot];
    s.currentSlot = uint8_t(slot);
    // Only a slot marked 1 takes several sub-methods; any other value is one of them.
    if (plat::execModal(chooser(m.severalAllowed[slot] == 1)) != QDialog::Accepted) {
        // Nothing chosen: the method in use stays in use, with its own slot and caption, and the
        // eye keeps its results.
        s.currentSlot = previousSlot;
        s.currentMethodCaption = previousCaption;
        return;
    }
    if (host_.ResetCurrentEye) host_.ResetCurrentEye();
    if (host_.DrawMethodCaption) host_.DrawMethodCaption();
}

}  // namespace lv

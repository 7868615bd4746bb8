/*
 * Passes the window's mouse, key and frame calls into the current widget tree. Each entry point
 * first opens a TDispatch guard and then calls DropLostWidgets, so that stored captured and
 * hovered pointers are cleared once their widgets have left the tree. Mouse calls reach only the
 * widget that was hit, and only when it is outside an effect and inside the top modal widget; a
 * left press captures that widget and a left release ends the capture. Key calls are broadcast to
 * every visible widget outside an effect, Update ticks the whole tree, and Draw draws the top
 * visible screens and then the cursor. Any handler may change or replace the tree, so membership
 * is checked again after each call that can run one.
 */
#include "UGWidgetManager.h"

#include "UGAppData.h"
#include "UGCursor.h"
#include "UGError.h"
#include "UGWidScreen.h"

namespace qm {

TGWidgetManager::TDispatch::TDispatch(TGWidgetManager& manager) : FManager(manager) {
    // A handler can call back into an entry point, so the depth counts nested dispatches rather
    // than being a flag.
    ++FManager.FDispatchDepth;
}

TGWidgetManager::TDispatch::~TDispatch() {
    // Retired trees are freed only when the outermost entry point returns, because by then no
    // handler of a replaced tree is left running on the stack.
    if (--FManager.FDispatchDepth == 0) {
        FManager.FRetired.clear();
    }
}

TGWidgetManager::TGWidgetManager(TGAppData& appData) : FAppData(appData) {}

TGWidgetManager::~TGWidgetManager() = default;

void TGWidgetManager::SetRoot(std::unique_ptr<TGWidget> root) {
    // Both pointers refer into the old tree, so they are cleared before that tree is retired or
    // freed.
    FCaptured = nullptr;
    FHovered = nullptr;
    // Inside a dispatch, the handler that asked for the new root may belong to the old tree, so
    // the old root is parked in FRetired. Outside a dispatch, the assignment below frees it at
    // once.
    if (FRoot && FDispatchDepth > 0) {
        FRetired.push_back(std::move(FRoot));
    }
    FRoot = std::move(root);
    // The new tree counts as already checked, so DropLostWidgets does not walk it looking for
    // pointers that were just cleared.
    FCheckedVersion = TGWidget::TreeVersion();
}

TGWidget& TGWidgetManager::ShowScreenFromConfig(const std::string& screenName) {
    if (!FAppData.Config) {
        throw EGError("TGWidgetManager.ShowScreenFromConfig", "No configuration");
    }
    std::unique_ptr<TGWidget> root =
        CreateAbstract(FAppData, TGXMLWidgetParams::ForScreen(*FAppData.Config, screenName));
    root->Cursor = std::make_shared<TCursor>(FAppData);
    // The reference is taken before the move and stays valid, because FRoot now owns the same
    // object.
    TGWidget& rootRef = *root;
    SetRoot(std::move(root));
    // The screen is looked up by name under the root. Failing that, the root itself is used if it
    // is a screen.
    TGWidget* target = rootRef.FindChild(screenName);
    if (!target && rootRef.IsScreen()) {
        target = &rootRef;
    }
    if (auto* screen = dynamic_cast<TGWidScreen*>(target)) {
        screen->SetVisible(false);
        screen->ShowScreen();
    }
    return rootRef;
}

// --- Queries ---

bool TGWidgetManager::IsInTree(const TGWidget* widget) const {
    // Searched from the root, since the widget itself may be gone.
    for (TGWidgetIterator it(FRoot.get()); it.Current(); it.Next()) {
        // Only addresses are compared and the pointer is never dereferenced. Each call walks the
        // whole tree, so callers inside loops compare the tree version first.
        if (it.Current() == widget) {
            return widget != nullptr;
        }
    }
    return false;
}

void TGWidgetManager::DropLostWidgets() {
    // An unchanged tree version means no widget has left the tree since the last check, so both
    // walks are skipped.
    if (FCheckedVersion == TGWidget::TreeVersion()) {
        return;
    }
    // A widget removed from the tree may be gone; its address is not followed any more.
    if (FCaptured && !IsInTree(FCaptured)) {
        FCaptured = nullptr;
    }
    if (FHovered && !IsInTree(FHovered)) {
        FHovered = nullptr;
    }
    FCheckedVersion = TGWidget::TreeVersion();
}

TGWidget* TGWidgetManager::GetTopModal() const {
    // The search starts with the root as the answer, so a tree without a visible modal widget lets
    // every widget receive the mouse. Among visible modal widgets the last one wins: with visible
    // modal dialogs A and then B, B is returned.
    TGWidget* top = FRoot.get();
    TGWidgetIterator it(FRoot.get());
    while (TGWidget* w = it.Current()) {
        if (!w->IsVisible()) {
            it.SkipChildren();
            continue;
        }
        if (w->IsModal()) {
            top = w;
        }
        it.Next();
    }
    return top;
}

bool TGWidgetManager::IsInsideModal(const TGWidget* widget) const {
    TGWidget* modal = GetTopModal();
    return modal && modal->IsAncestorOf(widget);
}

bool TGWidgetManager::MayReceiveMouse(const TGWidget* widget) const {
    return widget && !widget->IsInEffect() && IsInsideModal(widget);
}

TGWidget* TGWidgetManager::WidgetUnderPointer() const {
    if (!FRoot) {
        return nullptr;
    }
    TGWidget* hit = FRoot->HitTest(FLastX, FLastY);
    return MayReceiveMouse(hit) ? hit : nullptr;
}

// --- Mouse ---

void TGWidgetManager::SetHovered(TGWidget* widget) {
    // Calling this again with the widget that is already hovered sends neither a leave nor an
    // enter.
    if (widget == FHovered) {
        return;
    }
    TGWidget* old = FHovered;
    // The new widget is stored before the leave handler runs. If that handler changes the tree and
    // DropLostWidgets clears FHovered, the test below stops the enter call, since the widget may
    // already have been freed.
    FHovered = widget;
    if (old) {
        old->MouseLeave();
        DropLostWidgets();
        if (FHovered != widget) {
            return; // the leave handler changed the tree
        }
    }
    if (widget) {
        widget->MouseEnter();
        DropLostWidgets();
    }
}

void TGWidgetManager::MouseMove(int x, int y) {
    TDispatch dispatch(*this);
    DropLostWidgets();
    // The position is recorded even while input is off, so the cursor and WidgetUnderPointer use
    // the current place once input returns.
    FState.X = x;
    FState.Y = y;
    FLastX = x;
    FLastY = y;
    if (!InputEnabled || !FRoot) {
        return;
    }
    // A draggable widget that is captured takes every move while the button is held, and hover
    // stays as it was.
    if (FCaptured && FCaptured->IsDraggable()) {
        FCaptured->Drag(x, y, FState.Buttons);
        return;
    }
    TGWidget* hit = FRoot->HitTest(x, y);
    // While a widget is captured, it is the only one that can be hovered; moving off it clears the
    // hover.
    if (hit && (!MayReceiveMouse(hit) || (FCaptured && hit != FCaptured))) {
        hit = nullptr;
    }
    SetHovered(hit);
    // The check is repeated because the enter handler may have changed the tree and cleared
    // FHovered.
    if (hit && hit == FHovered) {
        hit->MouseMove(FState);
    }
}

void TGWidgetManager::MouseDown(int button) {
    TDispatch dispatch(*this);
    DropLostWidgets();
    // Button state is kept even while input is off, so a later release finds the matching bit.
    FState.SetButton(button, true);
    if (!InputEnabled) {
        return;
    }
    TGWidget* hit = WidgetUnderPointer();
    if (!hit) {
        return;
    }
    // Activate runs before MouseDown. Either call may remove the widget, so membership is checked
    // again after each one.
    hit->Activate();
    DropLostWidgets();
    if (!IsInTree(hit)) {
        return;
    }
    hit->MouseDown(button, FState);
    DropLostWidgets();
    // Only left presses capture. A widget still captured from an earlier press that had no release
    // is unpressed before the new widget takes its place.
    if (button == mbLeft && IsInTree(hit)) {
        if (FCaptured && FCaptured != hit) {
            FCaptured->Pressed = false;
        }
        FCaptured = hit;
    }
}

void TGWidgetManager::EndCapture() {
    TGWidget* captured = FCaptured;
    // The capture is cleared before MouseUp runs, so a handler that calls back into the manager
    // finds no widget still captured.
    FCaptured = nullptr;
    if (!captured) {
        return;
    }
    // The handlers are skipped while input is off or the widget plays an effect, but the press
    // ends in any case: no widget may stay pressed without a held button.
    if (InputEnabled && !captured->IsInEffect()) {
        captured->MouseUp(mbLeft, FState);
        DropLostWidgets();
        if (!IsInTree(captured)) {
            return;
        }
    }
    captured->Pressed = false;
}

void TGWidgetManager::MouseUp(int button) {
    TDispatch dispatch(*this);
    DropLostWidgets();
    FState.SetButton(button, false);
    // A left release goes to the captured widget wherever the pointer is, and it is handled even
    // while input is off. Other buttons go to the widget under the pointer.
    if (button == mbLeft) {
        EndCapture();
        return;
    }
    if (!InputEnabled) {
        return;
    }
    if (TGWidget* hit = WidgetUnderPointer()) {
        hit->MouseUp(button, FState);
    }
}

void TGWidgetManager::DblClick() {
    TDispatch dispatch(*this);
    DropLostWidgets();
    if (!InputEnabled) {
        return;
    }
    TGWidget* hit = WidgetUnderPointer();
    if (!hit) {
        return;
    }
    // This follows MouseDown's order (Activate, then a membership check) but never captures.
    hit->Activate();
    DropLostWidgets();
    if (IsInTree(hit)) {
        hit->DblClick(FState);
    }
}

void TGWidgetManager::MouseWheelUp() {
    TDispatch dispatch(*this);
    DropLostWidgets();
    if (!InputEnabled) {
        return;
    }
    if (TGWidget* hit = WidgetUnderPointer()) {
        hit->MouseWheelUp(FState);
    }
}

void TGWidgetManager::MouseWheelDown() {
    TDispatch dispatch(*this);
    DropLostWidgets();
    if (!InputEnabled) {
        return;
    }
    if (TGWidget* hit = WidgetUnderPointer()) {
        hit->MouseWheelDown(FState);
    }
}

// --- Keys ---

std::vector<TGWidget*> TGWidgetManager::VisibleWidgetsOutsideEffects() const {
    // Like GetTopModal, the walk skips whole subtrees, here when a widget is hidden or is playing
    // its own effect.
    std::vector<TGWidget*> widgets;
    TGWidgetIterator it(FRoot.get());
    while (TGWidget* w = it.Current()) {
        if (!w->IsVisible() || w->CurrentEffect()) {
            it.SkipChildren();
            continue;
        }
        widgets.push_back(w);
        it.Next();
    }
    return widgets;
}

void TGWidgetManager::BroadcastKey(const std::function<void(TGWidget&)>& call) {
    if (!InputEnabled || !FRoot) {
        return;
    }
    // The list is taken before any handler runs, so widgets added by a handler receive no call for
    // this event. The version comparison spares the tree walk while nothing has changed.
    const std::vector<TGWidget*> widgets = VisibleWidgetsOutsideEffects();
    const uint64_t version = TGWidget::TreeVersion();
    for (TGWidget* w : widgets) {
        // A handler that changed the tree may have freed widgets still listed.
        if (TGWidget::TreeVersion() != version && !IsInTree(w)) {
            continue;
        }
        // Visibility and effect are checked again because an earlier handler in the same broadcast
        // may have hidden this widget or started an effect on it.
        if (w->IsVisible() && !w->IsInEffect()) {
            call(*w);
        }
    }
}

void TGWidgetManager::KeyDown(int key) {
    TDispatch dispatch(*this);
    DropLostWidgets();
    // Only keys 0 to 255 are tracked in FState.Keys; other keys are still broadcast.
    if (key >= 0 && key < 256) {
        FState.Keys[static_cast<size_t>(key)] = true;
    }
    // FCounter advances once per key event and once per Update.
    ++FCounter;
    BroadcastKey([&](TGWidget& w) { w.KeyDown(key, FState); });
}

void TGWidgetManager::KeyUp(int key) {
    TDispatch dispatch(*this);
    DropLostWidgets();
    if (key >= 0 && key < 256) {
        FState.Keys[static_cast<size_t>(key)] = false;
    }
    ++FCounter;
    BroadcastKey([&](TGWidget& w) { w.KeyUp(key, FState); });
}

void TGWidgetManager::KeyPress(char32_t ch) {
    TDispatch dispatch(*this);
    DropLostWidgets();
    ++FCounter;
    BroadcastKey([&](TGWidget& w) { w.KeyPress(ch, FState); });
}

// --- Frames ---

void TGWidgetManager::Update() {
    TDispatch dispatch(*this);
    DropLostWidgets();
    ++FCounter;
    if (!FRoot) {
        return;
    }
    // Unlike the key broadcast, hidden widgets are ticked too; only widgets in an effect are
    // skipped.
    std::vector<TGWidget*> widgets;
    for (TGWidgetIterator it(FRoot.get()); it.Current(); it.Next()) {
        widgets.push_back(it.Current());
    }
    const uint64_t version = TGWidget::TreeVersion();
    // The counter is fixed before the loop, so every widget in a frame sees the same value even if
    // a Tick feeds in input that increments FCounter.
    const uint32_t counter = FCounter;
    for (TGWidget* w : widgets) {
        if (TGWidget::TreeVersion() != version && !IsInTree(w)) {
            continue;
        }
        if (!w->IsInEffect()) {
            w->Tick(counter, FState);
        }
    }
}

// Both results are taken from the visible screens in pre-order. For visible screens S1, S2 and S3,
// top is S3 and previous is S2, and a single visible screen leaves previous null.
void TGWidgetManager::FindScreens(TGWidget*& top, TGWidget*& previous) const {
    top = previous = nullptr;
    TGWidgetIterator it(FRoot.get());
    while (TGWidget* w = it.Current()) {
        if (!w->IsVisible()) {
            it.SkipChildren();
            continue;
        }
        if (w->IsScreen()) {
            previous = top;
            top = w;
        }
        it.Next();
    }
}

TGFrameMotion TGWidgetManager::FrameMotion() const {
    TGWidget* top = nullptr;
    TGWidget* previous = nullptr;
    FindScreens(top, previous);
    const auto* screen = dynamic_cast<const TGWidScreen*>(top);
    if (!screen) {
        return fmLively;
    }
    // This walk covers hidden widgets too: an effect on any widget makes the frame lively.
    for (TGWidgetIterator it(FRoot.get()); it.Current(); it.Next()) {
        if (it.Current()->CurrentEffect()) {
            return fmLively;
        }
    }
    return screen->FrameMotion();
}

void TGWidgetManager::Draw() {
    TDispatch dispatch(*this);
    DropLostWidgets();
    if (!FRoot) {
        return;
    }
    TGWidget* top = nullptr;
    TGWidget* previous = nullptr;
    FindScreens(top, previous);
    if (top) {
        // While the top screen plays its effect, the screen below is drawn first so that it shows
        // through the transition.
        if (previous && top->IsInEffect()) {
            previous->Draw();
        }
        top->Draw();
    }
    if (!InputEnabled || !FRoot) {
        return;
    }
    // This hit test ignores modality and effects, so the cursor comes from whichever widget lies
    // under the pointer. It is drawn after the screens so that it stays on top.
    if (TGWidget* under = FRoot->HitTest(FLastX, FLastY)) {
        if (IGCursor* cursor = under->FindCursor()) {
            cursor->Draw(FLastX, FLastY);
        }
    }
}

TGWidgetManager& GetWidgetManager(TGAppData& appData) {
    if (!appData.WidgetManager) {
        appData.WidgetManager = std::make_unique<TGWidgetManager>(appData);
    }
    // An input target other than this manager is refused with EGError rather than returned under
    // the wrong type.
    auto* manager = dynamic_cast<TGWidgetManager*>(appData.WidgetManager.get());
    if (!manager) {
        throw EGError("GetWidgetManager", "The window's input goes elsewhere");
    }
    return *manager;
}

} // namespace qm

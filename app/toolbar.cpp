// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/toolbar.h"

#include <cstdint>

#include "app/app_state.h"
#include "app/commands.h"
#include "app/toolbar_buttons.h"
#include "files/frame_store.h"
#include "lang/texts.h"
#include "morph/program_input.h"
#include "platform/cp437.h"
#include "platform/screen/graphics_kit.h"
#include "platform/screen/vga_screen.h"
#include "platform/window_close.h"
#include "ui/widgets.h"

namespace {

// The sequence N frames long must fit behind the two source images in the reserved block,
// or computing it would write past the block's end.
bool SequenceFitsStore() {
  return StoreHolds(StoreSequenceBytes(App.imageWidth, App.imageHeight, App.frameWidth, App.frameHeight, App.frameCount),
                    StoreKbBytes(App.xmsKb));
}

// The computation refuses frames it could not show whole on the screen, and a divisor above
// the image's size (one kept from an earlier, larger pair) leaves nothing to compute; the
// button says so instead of a click that silently does nothing.
bool FrameCanBeShown() {
  return App.frameWidth > 0 && App.frameHeight > 0 && App.frameWidth <= App.screenWidth &&
         App.frameHeight <= App.screenHeight;
}

// The button whose click left its own message in the status line: a refusal, or "Speichere
// Projekt", which answers on the work screen without a rebuild. The next interaction starts
// with it as its hover, so the message stays until the pointer leaves the button instead of
// giving way at once to the button's name. A rebuilt toolbar forgets it.
int StatusButton = 0;

// Local state of one toolbar interaction.
struct Interaction {
  int hover = 0;
  int pressed = 0;
  int infoShown = 0;
  bool clicked = false;
  int hit = 0;
};

int ButtonUnderPointer() {
  const int px = App.pointerX;
  const int py = App.pointerY;
  using ButtonLayout::Edge, ButtonLayout::Top;
  if (py < Top || py > Top + Edge - 1) return 0;
  for (int k = 1; k <= Command::Count; ++k) {
    if (App.buttonX[k] <= px && px <= App.buttonX[k] + Edge - 1) return k;
  }
  return 0;
}

// An unavailable button keeps its washed-out look whatever the pointer does.
void RedrawWithPointerHidden(int k, int state) {
  HidePointer();
  if (App.available[k]) DrawButtonState(k, state);
  RedrawPointer();
}

void FollowPointerInToolbar(Interaction& s) {
  s.hit = ButtonUnderPointer();
  if (s.hit != s.hover) {
    HidePointer();
    if (s.hover > 0 && App.available[s.hover]) DrawButtonState(s.hover, 0);
    if (s.hit > 0 && App.available[s.hit]) DrawButtonState(s.hit, 1);
    RedrawPointer();
    ShowStatus(s.hit == 0 ? Text(TextId::PleaseChoose) : App.commandNames[s.hit]);
    s.hover = s.hit;
  }
  if (App.leftButton) {
    if (s.hit > 0 && s.hit != s.pressed) {
      RedrawWithPointerHidden(s.hit, 2);
      s.pressed = s.hit;
    }
  } else if (s.pressed > 0) {
    if (s.hit == s.pressed) {
      s.clicked = true;
    } else {
      RedrawWithPointerHidden(s.pressed, 0);
    }
    s.pressed = 0;
  }
}

void FollowPointerBelowToolbar(Interaction& s) {
  if (s.hover > 0 && App.available[s.hover]) {
    DrawButtonState(s.hover, 0);
    // The pointer may already be down on the status line, which the wipe would draw over.
    HidePointer();
    ShowStatus(" ");
    RedrawPointer();
    s.hover = 0;
  }
  // Leaving the strip downwards cancels any press, also one on an unavailable button, which
  // would otherwise count as clicked when the pointer came back over it with the button up.
  if (s.pressed > 0) {
    if (App.available[s.pressed]) DrawButtonState(s.pressed, 0);
    s.pressed = 0;
  }
}

void ShowImageInformation(int slot) {
  HidePointer();
  ShowStatus(App.images[slot].fileName + " : " + IntToStr(App.imageWidth) + " x " + IntToStr(App.imageHeight) +
             " x 16.7");
  RedrawPointer();
}

// Where the pointer asks for an image's name and size: slot 1 the start image, 2 the end image.
bool PointerOverImage(int slot) {
  const int px = App.pointerX;
  const int py = App.pointerY;
  if (App.images[slot].fileName.empty()) return false;
  if (slot == 1) {
    const int t = App.toolbarHeight;
    return px < App.imageWidth && t < py && py < t + App.imageHeight - 1;
  }
  const int half = App.screenWidth / 2;
  return half < px && px < half + App.imageWidth && 20 < py && py < App.imageHeight + 20;
}

void ShowImageInformationWhenOverImage(Interaction& s) {
  if (PointerOverImage(1) && s.infoShown != 1) {
    s.infoShown = 1;
    ShowImageInformation(1);
  }
  if (PointerOverImage(2) && s.infoShown != 2) {
    s.infoShown = 2;
    ShowImageInformation(2);
  }
}

}  // namespace

void RefreshAvailability() {
  SetFrameSize();
  const bool haveImage = !App.images[1].fileName.empty();
  const bool havePoints = haveImage && App.pointCount > 0;
  for (int k = 1; k <= Command::Count; ++k) App.available[k] = true;
  App.available[Command::SaveAllFrames] = App.available[Command::SaveSomeFrames] =
      App.available[Command::Play] = App.framesComputed;
  App.available[Command::SaveProject] = App.projectModified;
  App.available[Command::SaveProjectAs] = App.available[Command::AddPoints] =
      App.available[Command::Options] = App.available[Command::Info] = haveImage;
  App.available[Command::EditPoints] = havePoints;
  App.available[Command::Compute] = havePoints && SequenceFitsStore() && FrameCanBeShown();
}

void DrawToolbarButtons() {
  StatusButton = 0;
  RefreshAvailability();
  for (int k = 1; k <= Command::Count; ++k) DrawButtonState(k, App.available[k] ? 0 : 3);
}

// Every mouse reading of the loop is looked at, the first one ShowPointer's, and nothing in
// a pass reads the mouse again: a press or release that one reading saw is never lost.
void ToolbarInteraction() {
  Interaction s;
  s.hover = StatusButton;
  StatusButton = 0;
  const bool holding = !App.heldStatus.empty();
  if (holding) ShowStatus(App.heldStatus);
  App.heldStatus.clear();
  ShowPointer();
  // What lies under the pointer now counts as shown already: only its next move writes over
  // the held text (the rebuild put the pointer on the start image).
  if (holding) {
    s.hover = ButtonUnderPointer();
    s.infoShown = PointerOverImage(1) ? 1 : PointerOverImage(2) ? 2 : 0;
  }
  while (true) {
    // The window's close button, now or while a dialog or a computation ran: the program's
    // own exit, with its question, so that nothing unsaved is lost by it.
    if (TakeCloseRequest()) {
      s.hit = Command::Exit;
      break;
    }
    if (App.pointerY <= App.toolbarHeight) {
      FollowPointerInToolbar(s);
    } else {
      FollowPointerBelowToolbar(s);
    }
    ShowImageInformationWhenOverImage(s);
    if (s.clicked) break;
    TrackPointer();
  }
  while (App.leftButton) TrackPointer();
  HidePointer();
  if (App.available[s.hit]) {
    DrawButtonState(s.hit, 0);
    RunCommand(s.hit);
    if (s.hit == Command::SaveProject && !App.redrawRequested && !App.quitRequested) StatusButton = s.hit;
  } else {
    ShowStatus(Text(TextId::NotAvailable));
    ErrorBeep();
    StatusButton = s.hit;
  }
}

// The terminal editor: the host program's event loop over the field editor. It
// turns keys and mouse events into the toolkit's user actions and draws the
// toolkit's state; what a key does is what the library and the toolkit do.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <tqhost/toolkit/TokenFieldUser.h>
#include "EditorInterface.h"
#include "EditorKeys.h"
#include "FieldLayout.h"
#include "StatusLine.h"
#include "terminal/TerminalText.h"

namespace TqEdit {

class TerminalEditor {
public:
  // The editor on the interface; the caret goes to the end of the field.
  TerminalEditor(EditorInterface& interface, StatusLine& status);
  TerminalEditor(const TerminalEditor&) = delete;
  TerminalEditor& operator=(const TerminalEditor&) = delete;

  // Runs the event loop until the user quits (Ctrl-Q) or the terminal goes away
  // (or the program is asked to stop); what is typed but not committed is then
  // committed. True after a quit.
  bool run();

private:
  // One turn of the loop: the key's action. False when the user quits.
  bool handle(const TqTerminal::Key& key);
  bool handleMenuKey(const TqTerminal::Key& key);
  bool handleHelpKey(const TqTerminal::Key& key);
  void handleMouse();
  void handleFieldMouse(const MEVENT& event);
  // Chooses the item of the open menu.
  void choose(int index);
  void quit();
  // Esc with nothing open: the field as it was last committed.
  void revert();
  // The edit dialog of the token at a position (a double click).
  void editTokenAt(NSUInteger position);
  // What the status line says when no message waits: the last action's
  // notice, else what is wrong at the caret, else how to go on.
  std::wstring hint();
  std::wstring problemAtCaret();

  void draw();
  void drawField(int top, int rows);
  // Reads the field's code and what the drawing shows again after a commit.
  void readStoredTexts();
  void drawMenu();
  void drawHelp(int top, int bottom);
  void drawKeyBar();
  int drawWrapped(int top, int maxRows, const std::wstring& label, const std::wstring& text, attr_t attributes);
  int statusRows(int width, const std::wstring& hint) const;

  EditorInterface& interface_;
  StatusLine& status_;
  TqTokenFieldUser user_;
  int menuChoice_ = -1;      // the highlighted item of the open menu
  bool menuHidden_ = false;  // the open menu is being chosen from and no longer drawn
  bool helpOpen_ = false;    // the keys window is shown
  int helpScroll_ = 0;
  int scrollTop_ = 0;                     // the first row of the field shown
  std::wstring notice_;                   // what the last action did, until the next key
  NSUInteger restingCaret_ = NSNotFound;  // where the caret stood when editing last ended
  NSUInteger dragFrom_ = NSNotFound;      // where the mouse button went down and is held
  // Where the last frame put things, for the mouse.
  std::vector<NSTokenField::ShownPiece> shownPieces_;  // those on screen, valid during the frame's event cycle
  std::optional<FieldLayout> layout_;
  std::uint64_t layoutVersion_ = 0;  // the field's content version the layout follows
  Ref<NSObject> commitWatch_;        // the controller's target, counting its commits
  std::uint64_t seenCommits_ = 0;
  std::wstring storedCode_;
  std::wstring storedShownText_;
  int fieldTop_ = 0;
  int fieldRows_ = 0;
  int menuTop_ = 0;
  int menuLeft_ = 0;
  int menuWidth_ = 0;
  int caretY_ = 0;
  int caretX_ = 0;
};

}  // namespace TqEdit

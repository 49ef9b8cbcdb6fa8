// The editor tests' fixture, interface and helpers.
#include "UiTestSupport.h"

#include <tqfdui/lifecycle/ResourceModule.h>
#include <tqhost/runtime/ResourceModules.h>

namespace ui_test {

// The user was built on the raw `field.get()`, so it is destroyed while the field still exists;
// only then is the interface closed.
Editor::~Editor() {
  TqEventCycle::run([this] { user.reset(); });
  TqHostPrograms::closeFieldEditorInterface(*this);
}

std::unique_ptr<Editor> loadEditor(TqOCField* content) {
  auto editor = std::make_unique<Editor>();
  // The cast assigns just the interface part of the Editor. `user` stays null until the next line,
  // which needs the loaded field.
  static_cast<TqHostPrograms::FieldEditorInterface&>(*editor) = TqHostPrograms::loadFieldEditorInterface(content);
  editor->user = std::make_unique<TqToolkitTesting::TokenFieldUser>(editor->field.get());
  return editor;
}

const NSActionTable& CommitRecorder::actions() const {
  // One table serves all recorders: it is built on the first call and extends NSObject's own
  // actions.
  static const NSActionTable table(&NSObject::actions(),
                                   {NSActionTable::action("fieldEdited:", &CommitRecorder::fieldEdited)});
  return table;
}

void UiTest::SetUp() {
  TqHostTesting::reset();
  TqHostTesting::clearFieldDialogScript();
  TqHostTesting::clearDialogCalls();
  emptyFieldPasteboard();
  TqToolkitTesting::reset();
  // The baseline is read last, so that objects made and released while emptying the pasteboard and
  // resetting the toolkit fall outside the comparison in TearDown.
  before_ = TqToolkitTesting::toolkitCounters();
}

void UiTest::TearDown() {
  // Field copies on the pasteboard outlive the drawings, so leaving them there would make the
  // `liveFields` check at the end fail.
  emptyFieldPasteboard();
  TqToolkitTesting::reset();
  TqToolkitTesting::ToolkitCounters after = TqToolkitTesting::toolkitCounters();
  EXPECT_EQ(after.liveObjects, before_.liveObjects) << "toolkit objects leaked";
  EXPECT_EQ(after.overReleases, before_.overReleases) << "toolkit objects over-released";
  EXPECT_EQ(after.unbalancedDeallocations, before_.unbalancedDeallocations) << "toolkit objects deleted twice";
  EXPECT_EQ(after.pendingReleases, 0u);
  EXPECT_EQ(after.poolDepth, 0);

  // Open and close counts are read before the host reset, which destroys the drawings' objects.
  // Live fields are counted after it, because until then a drawing rightly keeps its fields alive.
  TqHostTesting::Counters c = TqHostTesting::counters();
  EXPECT_EQ(c.openObjects, 0) << "a database object was left open";
  EXPECT_EQ(c.closedAccesses, 0) << "a database object was used without being open";
  EXPECT_EQ(c.strayCloses, 0) << "a database object was closed that was not open";
  EXPECT_EQ(c.badFieldDeletes, 0) << "a field was deleted twice";
  TqHostTesting::clearFieldDialogScript();
  TqHostTesting::reset();  // closes the drawings, destroying their objects
  c = TqHostTesting::counters();
  EXPECT_EQ(c.liveFields, 0) << "a field in memory leaked";
  EXPECT_EQ(c.liveFieldValues, 0) << "a field value leaked";
}

TqDbField* UiTest::memoryField(const wchar_t* code) {
  auto* field = new TqDbField;
  field->setFieldCode(code, TqDbField::kTakeChildren, nullptr);
  return field;
}

// Unlike a bare `memoryField`, the field is handed to the text object, so the caller must not
// delete it. Both objects are closed here, or TearDown would report them as left open.
TqDbObjectId UiTest::databaseField(const wchar_t* code, TqDbObjectId* textId) {
  auto* text = new TqDbText;
  TqDbObjectId tid;
  db()->addObject(text, tid);
  TqDbField* field = memoryField(code);
  TqDbObjectId fieldId;
  text->setField(L"TEXT", field, fieldId);
  field->close();
  text->close();
  if (textId) *textId = tid;
  return fieldId;
}

// Gives null when the open fails, and `codeOf` passes that null on to `TqHostTesting::fieldCode`.
TqDbField* UiTest::peek(TqDbObjectId id) {
  TqDbField* field = nullptr;
  if (tqdbOpenObject(field, id, nullptr, TqDb::kForRead, true) != TqDb::kOk) return nullptr;
  field->close();
  return field;
}

std::wstring UiTest::shownByText(TqDbObjectId textId) {
  TqDbText* text = nullptr;
  // A marker text instead of an empty one keeps a failed open distinct from a text object that
  // shows nothing.
  if (tqdbOpenObject(text, textId, nullptr, TqDb::kForRead) != TqDb::kOk) return L"<cannot open>";
  std::wstring shown = text->textString();
  text->close();
  return shown;
}

TqDbField* UiTest::hostFieldOf(TqOCField* object) {
  TqField* wrapper = object ? object->getPointer() : nullptr;
  if (!wrapper) return nullptr;
  TqDbField* field = wrapper->openObject();
  wrapper->closeObject(field);
  return field;
}

Ref<TqOCField> UiTest::fieldObject(TqDbObjectId id) {
  auto* wrapper = new TqField;
  wrapper->attach(id);
  return adopt(alloc<TqOCField>()->initWithPointer(wrapper));
}

Ref<TqOCField> UiTest::fieldObject(TqDbField* field) {
  auto* wrapper = new TqField;
  wrapper->attach(field);
  return adopt(alloc<TqOCField>()->initWithPointer(wrapper));
}

// No `attach` call is made, which is the difference from the `fieldObject` overloads.
Ref<TqOCField> UiTest::unopenableFieldObject() { return adopt(alloc<TqOCField>()->initWithPointer(new TqField)); }

// A nil array gives an empty list. A plain string that is itself in brackets reads the same as a
// field object here.
std::vector<std::wstring> UiTest::describe(NSArray* tokens) {
  std::vector<std::wstring> out;
  if (!tokens) return out;
  for (NSObject* token : *tokens) {
    if (auto* s = dynamic_cast<NSString*>(token))
      out.push_back(s->stdWString());
    else if (auto* f = dynamic_cast<TqOCField*>(token))
      out.push_back(L"[" + TqHostTesting::fieldCode(hostFieldOf(f)) + L"]");
    else
      out.push_back(L"?");
  }
  return out;
}

NSArray* UiTest::tokensOf(const std::vector<std::wstring>& texts, std::vector<TqDbField*>* made) {
  NSMutableArray* tokens = NSMutableArray::array();
  for (const std::wstring& t : texts) {
    // "[\TqDate]" has 9 characters, so `substr(1, 7)` yields the code \TqDate. "[]" makes a field
    // with empty code, while a lone "[" stays a string thanks to the size check.
    if (t.size() >= 2 && t.front() == L'[' && t.back() == L']') {
      TqDbField* field = memoryField(t.substr(1, t.size() - 2).c_str());
      if (made) made->push_back(field);
      // The temporary Ref ends with this statement; from then on the array keeps the field object
      // alive.
      tokens->addObject(fieldObject(field).get());
    } else {
      tokens->addObject(wcharToNSString(t.c_str()));
    }
  }
  return tokens;
}

std::wstring UiTest::seenText(Editor& editor) {
  std::wstring text;
  // The texts are copied into `text` inside the cycle, so no toolkit string is needed once it
  // ends. A nil display string adds nothing.
  TqEventCycle::run([&] {
    for (NSObject* token : *editor.field->objectValue()) {
      NSString* shown = editor.controller->tokenField_displayStringForRepresentedObject(editor.field.get(), token);
      if (shown) text += shown->view();
    }
  });
  return text;
}

std::vector<std::wstring> UiTest::shownTokens(Editor& editor) {
  std::vector<std::wstring> out;
  TqEventCycle::run([&] { out = describe(editor.field->objectValue()); });
  return out;
}

// A throwaway controller is enough because the held copies are shared between controllers, not
// kept by the one that wrote them.
void UiTest::emptyFieldPasteboard() {
  TqEventCycle::run([] {
    Ref<TqOCFdFieldEditorController> controller = adopt(alloc<TqOCFdFieldEditorController>()->init());
    controller->tokenField_writeRepresentedObjects_toPasteboard(nullptr, NSArray::array(), nullptr);
  });
}

TestResources::TestResources(Role role) : role_(role) {
  module_ = TqUtResource::loadDll(TqUt::fromUtf8(TQ_BUILD_LIB_DIR "/TqUiTestRes.dll").c_str(), 0, 0);
  // After a failed load no handle is changed, and the destructor likewise does nothing; tests can
  // check `loaded()`.
  if (!module_) return;
  if (role_ == kCurrent) {
    AfxSetResourceHandle(module_);
    return;
  }
  // The earlier handle is kept for the destructor, so nested kLocal instances must end in reverse
  // order.
  savedLocal_ = ghLocalResource;
  ghLocalResource = module_;
}

TestResources::~TestResources() {
  if (!module_) return;
  if (role_ == kCurrent)
    AfxSetResourceHandle(nullptr);
  else
    ghLocalResource = savedLocal_;
  // The module is freed last, once the handle set by the constructor no longer refers to it.
  TqUtResource::freeDll(module_, 0);
}

// The texts "A " and "[x]" give [ "A " "[x]" ], where the quotes make outer spaces visible; an
// empty list gives [ ].
std::string show(const std::vector<std::wstring>& texts) {
  std::string out = "[";
  for (const auto& t : texts) out += " \"" + TqUt::toUtf8(t) + "\"";
  return out + " ]";
}

}  // namespace ui_test

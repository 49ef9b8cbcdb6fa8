// The hand-overs of the editor, the field dialog and the pasteboard, played with
// wrappers and item lists: every flow ends with nothing leaked, nothing open and
// no wrapper naming freed memory.
#include "FieldTestSupport.h"

#include <memory>

namespace {

using EditingFlows = FieldModelTest;

// The items of a field as the editor would hold them as tokens: a list whose
// field items' wrappers belong to the test (deleted at the end).
struct Tokens {
  TqFieldItemArray items;
  ~Tokens() { FieldModelTest::deleteWrappers(items); }
};

TEST_F(EditingFlows, InsertingANewFieldFromTheDialogHandsItToTheField) {
  TqField content;
  content.attach(databaseField(L"Drawn by "));
  // The dialog makes a field in memory; the editor wraps it and inserts it.
  TqDbField* made = memoryField(L"\\TqText \"Ada\"");
  auto inserted = std::make_unique<TqField>();
  inserted->attach(made);
  TqFieldItemArray newItems;
  newItems.append(new TqFieldItem(inserted.get()));
  content.insertField(newItems, 9, 0);
  inserted.reset();  // the editor releases its temporary token
  EXPECT_EQ(TqHostTesting::holderOf(made), fieldOf(content));
  EXPECT_TRUE(made->isOwned()) << "so the editor must not delete it";
  content.updateField(db());
  EXPECT_EQ(content.evaluatedText().str(), L"Drawn by Ada");
}

TEST_F(EditingFlows, ANewFieldThatCouldNotBeInsertedIsLeftToItsMaker) {
  TqField content;  // a content that cannot be opened
  TqDbField* made = memoryField(L"\\TqText \"lost\"");
  TqField inserted;
  inserted.attach(made);
  TqFieldItemArray newItems;
  newItems.append(new TqFieldItem(&inserted));
  content.insertField(newItems, 0, 0);
  ASSERT_EQ(TqHostTesting::holderOf(made), nullptr) << "nobody took it over";
  ASSERT_FALSE(made->isOwned());
  delete made;  // so whoever made it deletes it
}

TEST_F(EditingFlows, ConvertingATokenToTextLeavesItsSubFieldBehindSafely) {
  TqField content;
  content.attach(databaseField(L"A<<\\TqText \"x\">>B"));
  Tokens tokens;
  content.getSubFields(tokens.items);
  ASSERT_EQ(tokens.items.length(), 3);
  TqField* token = tokens.items[1]->field();
  TqFieldItemArray committed;
  committed.addItem(tokens.items[0]);
  committed.addItem(token->evaluatedText());
  committed.addItem(tokens.items[2]);
  content.setSubFields(committed);
  EXPECT_EQ(TqHostTesting::fieldCode(fieldOf(content)), L"AxB");
  EXPECT_EQ(token->openObject(), nullptr) << "the token's sub-field left the drawing's field";
  EXPECT_EQ(token->evaluatedText().str(), L"");
}

TEST_F(EditingFlows, EditingASubFieldInATransactionThenCommittingKeepsTheEdit) {
  TqField content;
  content.attach(databaseField(L"Title: <<\\TqText \"old\">>"));
  Tokens tokens;
  content.getSubFields(tokens.items);
  TqDbObjectId subId = tokens.items[1]->field()->objectId();
  TqDbTransactionManager* tm = tqDocManagerPtr()->curDocument()->transactionManager();
  tm->startTransaction();
  TqDbField* slot = nullptr;
  ASSERT_EQ(tm->getObject(slot, subId, TqDb::kForWrite), TqDb::kOk);
  slot->setFieldCode(L"\\TqText \"new\"");  // what the dialog does to the field in place
  tm->endTransaction();
  content.setSubFields(tokens.items);  // the commit of what the widget shows
  content.updateField(db());
  EXPECT_EQ(content.evaluatedText().str(), L"Title: new");
  EXPECT_EQ(TqHostTesting::subFields(fieldOf(content))[0]->objectId(), subId);
}

TEST_F(EditingFlows, CopyingAndPastingFieldTokensMakesIndependentFields) {
  TqField source;
  source.attach(databaseField(L"<<\\TqText \"copied\">>"));
  Tokens sourceTokens;
  source.getSubFields(sourceTokens.items);
  // Copy: the pasteboard keeps a clone of the token.
  std::unique_ptr<TqField> kept(sourceTokens.items[0]->field()->clone());
  ASSERT_NE(kept, nullptr);
  // Paste twice: each paste clones the kept copy again and inserts the clone.
  TqField target;
  target.attach(databaseField(L"|"));
  for (int paste = 0; paste < 2; ++paste) {
    std::unique_ptr<TqField> pasted(kept->clone());
    TqFieldItemArray newItems;
    newItems.append(new TqFieldItem(pasted.get()));
    target.insertField(newItems, 0, 0);
  }
  std::vector<TqDbField*> subs = TqHostTesting::subFields(fieldOf(target));
  ASSERT_EQ(subs.size(), 2u);
  EXPECT_NE(subs[0], subs[1]);
  EXPECT_NE(subs[0], fieldOf(*kept));
  // Editing one pasted sub-field changes neither the other nor the copy.
  TqField first;
  first.attach(subs[0]);
  TqFieldItemArray edit;
  edit.addItem(L"\\TqText \"edited\"");
  first.setSubFields(edit);
  target.updateField(db());
  EXPECT_EQ(target.evaluatedText().str(), L"editedcopied|");
  EXPECT_EQ(kept->evaluatedText().str(), L"copied");
  // Unload: the pasteboard deletes its copies through their wrappers.
  TqDbField* copy = kept->openObject();
  kept->detach();
  delete copy;
  EXPECT_FALSE(TqHostTesting::isLiveField(copy));
}

TEST_F(EditingFlows, EditingAFieldInMemoryKeepsDroppedSubFieldsUntilTheFieldGoes) {
  // A field the dialog made, edited before it is put into a drawing.
  TqDbField* made = memoryField(L"<<\\TqText \"one\">> <<\\TqText \"two\">>");
  TqField content;
  content.attach(made);
  Tokens tokens;
  content.getSubFields(tokens.items);
  TqField* dropped = tokens.items[0]->field();
  TqFieldItemArray committed;
  committed.addItem(tokens.items[2]);
  content.setSubFields(committed);
  EXPECT_EQ(dropped->evaluatedText().str(), L"one") << "the dropped token still works";
  // The field then goes into a drawing; its tokens follow it there.
  auto* text = new TqDbText;
  TqDbObjectId textId;
  db()->addObject(text, textId);
  TqDbObjectId madeId;
  text->setField(L"TEXT", made, madeId);
  made->close();
  text->close();
  TqField* kept = tokens.items[2]->field();
  EXPECT_TRUE(kept->objectId().isValid());
  EXPECT_EQ(kept->evaluatedText().str(), L"two");
  EXPECT_EQ(dropped->openObject(), nullptr) << "what had left the field is erased in the drawing";
}

}  // namespace

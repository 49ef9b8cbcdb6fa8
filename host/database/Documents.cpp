// Documents, the document manager and the working database.
#include <tqhost/database/Documents.h>

#include <algorithm>

#include "database/DatabaseState.h"

// Ties each document to a database and a transaction manager working on it, and keeps the open
// documents in a list with one of them current. The manager owns the documents, so the pointers it
// gives out end with closeDocument or with the manager. The working database is looked up through
// the current document at each call.
TqApDocument::TqApDocument(const wchar_t* fileName)
    : database_(std::make_unique<TqDbDatabase>(fileName)),
      transactions_(std::make_unique<TqDbTransactionManager>(database_.get())) {}

TqApDocument::~TqApDocument() {
  transactions_.reset();  // closes what the transactions opened
  database_.reset();
}

TqApDocManager::~TqApDocManager() {
  current_ = nullptr;
  documents_.clear();
}

TqApDocument* TqApDocManager::newDocument(const wchar_t* fileName) {
  documents_.push_back(std::make_unique<TqApDocument>(fileName));
  current_ = documents_.back().get();
  return current_;
}

bool TqApDocManager::closeDocument(TqApDocument* document) {
  auto it =
      std::find_if(documents_.begin(), documents_.end(), [document](const auto& d) { return d.get() == document; });
  if (!document || it == documents_.end()) return false;
  // Taken out of the list before it is destroyed, so that while its destructor runs neither
  // documents_ nor current_ leads to it.
  std::unique_ptr<TqApDocument> closing = std::move(*it);
  documents_.erase(it);
  // Closing the current document makes the first remaining one current; closing another leaves the
  // choice alone.
  if (current_ == document) current_ = documents_.empty() ? nullptr : documents_.front().get();
  closing.reset();
  return true;
}

bool TqApDocManager::setCurDocument(TqApDocument* document) {
  auto it =
      std::find_if(documents_.begin(), documents_.end(), [document](const auto& d) { return d.get() == document; });
  if (!document || it == documents_.end()) return false;
  current_ = document;
  return true;
}

TqApDocument* TqApDocManager::documentAt(int index) const {
  if (index < 0 || index >= documentCount()) return nullptr;
  return documents_[static_cast<std::size_t>(index)].get();
}

TqApDocManager* tqDocManagerPtr() { return &TqHost::documentManager(); }

TqDbDatabase* TqDbHostApplicationServices::workingDatabase() const {
  TqApDocument* document = TqHost::documentManager().curDocument();
  // Null when no document is current, so callers must check.
  return document ? document->database() : nullptr;
}

TqDbHostApplicationServices* tqdbHostApplicationServices() { return &TqHost::databaseState().services; }

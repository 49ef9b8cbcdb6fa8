// Documents: the drawings open in the host, the current one, and the working database.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <memory>
#include <string>
#include <vector>

#include <tqhost/base/HostExport.h>
#include <tqhost/database/Database.h>
#include <tqhost/database/Transactions.h>

// An open drawing: its database and its transaction manager.
class TQHOST_API TqApDocument {
public:
  explicit TqApDocument(const wchar_t* fileName);
  TqApDocument(const TqApDocument&) = delete;
  TqApDocument& operator=(const TqApDocument&) = delete;
  // Ends the document's transactions, then destroys its drawing.
  ~TqApDocument();

  const wchar_t* fileName() const { return database_->fileName(); }
  TqDbDatabase* database() const { return database_.get(); }
  TqDbTransactionManager* transactionManager() const { return transactions_.get(); }

private:
  std::unique_ptr<TqDbDatabase> database_;
  std::unique_ptr<TqDbTransactionManager> transactions_;
};

// The host's documents. At start-up one untitled drawing, "Drawing1.dwg", is open
// and current.
class TQHOST_API TqApDocManager {
public:
  TqApDocManager() = default;
  TqApDocManager(const TqApDocManager&) = delete;
  TqApDocManager& operator=(const TqApDocManager&) = delete;
  ~TqApDocManager();

  // The current document; null when no document is open.
  TqApDocument* curDocument() const { return current_; }
  // Opens a new, empty drawing under the file name (a full path or a bare name);
  // it becomes the current document.
  TqApDocument* newDocument(const wchar_t* fileName);
  // Closes a document of this manager and destroys its drawing; the first
  // remaining document becomes current when the closed one was. False for a
  // document the manager does not know.
  bool closeDocument(TqApDocument* document);
  // Makes a document of this manager current; false (nothing changes) otherwise.
  bool setCurDocument(TqApDocument* document);
  int documentCount() const { return static_cast<int>(documents_.size()); }
  // The document at index, or null.
  TqApDocument* documentAt(int index) const;

private:
  std::vector<std::unique_ptr<TqApDocument>> documents_;
  TqApDocument* current_ = nullptr;
};

// The host's document manager.
TQHOST_API TqApDocManager* tqDocManagerPtr();

// The host's application services.
class TQHOST_API TqDbHostApplicationServices {
public:
  // The database that commands work on: the current document's; null when no
  // document is open.
  TqDbDatabase* workingDatabase() const;
};

TQHOST_API TqDbHostApplicationServices* tqdbHostApplicationServices();

// Scoped units of work on an ISQLDatabase.
//
// VSQLTransaction begins a transaction on construction and ends it on destruction. The owner
// marks success with Commit before the scope ends; transactions nest, and only the outermost
// one commits or rolls back (the inner ones only count depth), so a business object that
// saves inside another's transaction joins it.
#pragma once

class ISQLDatabase;

class VSQLTransaction {
public:
    // BeginTransaction on the database.
    explicit VSQLTransaction(ISQLDatabase* database);
    VSQLTransaction(const VSQLTransaction&) = delete;
    VSQLTransaction& operator=(const VSQLTransaction&) = delete;
    // EndTransaction. A failure of it leaves the destructor only when the commit flag is set
    // and no other exception is already on its way out; a rolling-back scope swallows it.
    virtual ~VSQLTransaction() noexcept(false);

    // Marks the work done: the outermost scope commits when it ends.
    void Commit() { m_commit = 1; }
    // Ends the scope now, as leaving it would; the destructor then does nothing.
    void End();
    int GetCommit() const { return m_commit; }
    ISQLDatabase* GetDatabase() const { return m_database; }

private:
    ISQLDatabase* m_database;
    int m_commit = 0;
    bool m_ended = false;
    int m_uncaught; // exceptions in flight at construction
};

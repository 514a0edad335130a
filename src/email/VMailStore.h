// Messages kept as rows: the outgoing queue (OutgoingEmail with OutgoingEmailBlock) and the
// received mail waiting for the e-mail worker (IncomingEmail with IncomingEmailBlock). A
// message is one envelope row and one block row per MIME part; the blocks keep the part tree
// through RootId (the root block's Id, in every block) and ParentId (null for the root).
//
// Deleting a message is the caller's: a delete of the envelope row by Id also deletes its
// blocks, which the catalogue declares dependent on it.
#pragma once

#include "data/VSQLDatum.h"
#include "email/VMimeMessage.h"

#include <vector>

class ISQLDatabase;
class Row;

// An envelope value cut to its column: the column, and its length before and after, in
// characters.
struct MailColumnCut {
    Vantrel::String column;
    int length;
    int kept;
};

// Writes the message as a row of the table ("OutgoingEmail" or "IncomingEmail") with its
// blocks, in one transaction: a failure leaves nothing behind. sendOn goes into SendOn where
// the table has it; DateReceived, where the table has it, is the current time. An envelope
// value longer than its column (a long CC list, a long subject) is cut to fit, an address list
// after its last whole address where it can be, rather than refused; the cuts are returned
// for the caller to log. A message without parts fails with ERROR_OUTOFRANGE.
std::vector<MailColumnCut> SaveMailMessage(const Vantrel::String& tableName,
                                           const VMimeMessagePtr& message, const VSQLDatum& sendOn,
                                           ISQLDatabase& database);

// Writes one part as a row of the block table and then its children, parent before child.
// rootId and parentId are null for the root part.
void SaveMailBlock(ISQLDatabase& database, const Vantrel::String& blockTable, const VMimePart& part,
                   const VSQLDatum& messageId, const VSQLDatum& rootId, const VSQLDatum& parentId);

// Rebuilds the message of a row of OutgoingEmail or IncomingEmail (a row of a row set bound
// to that table, read through a database with a context).
VMimeMessagePtr LoadMailMessage(Row& row);

// Fills the part from a block row and adds its children.
void LoadMailBlock(Row& row, VMimePart& part);

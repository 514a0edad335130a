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

class ISQLDatabase;
class Row;

// Writes the message as a row of the table ("OutgoingEmail" or "IncomingEmail") with its
// blocks, in one transaction: a failure leaves nothing behind. sendOn goes into SendOn where
// the table has it; DateReceived, where the table has it, is the current time. A message
// without parts fails with ERROR_OUTOFRANGE.
void SaveMailMessage(const Vantrel::String& tableName, const VMimeMessagePtr& message,
                     const VSQLDatum& sendOn, ISQLDatabase& database);

// Writes one part as a row of the block table and then its children, parent before child.
// rootId and parentId are null for the root part.
void SaveMailBlock(ISQLDatabase& database, const Vantrel::String& blockTable, const VMimePart& part,
                   const VSQLDatum& messageId, const VSQLDatum& rootId, const VSQLDatum& parentId);

// Rebuilds the message of a row of OutgoingEmail or IncomingEmail (a row of a row set bound
// to that table, read through a database with a context).
VMimeMessagePtr LoadMailMessage(Row& row);

// Fills the part from a block row and adds its children.
void LoadMailBlock(Row& row, VMimePart& part);

/*
 * Cuts a script into statements in one pass and hands each to the callback before looking for the
 * next, so an exception from the callback leaves the rest unread.
 */
#include "migrator/engine/ScriptSplitter.h"

using Vantrel::String;

namespace {

bool IsSkipped(char16_t c) {
    return c == u'\n' || c == u' ' || c == u'\r' || c == u'\t' || c == u';' || c == u'/';
}

// The terminator's length at i, 0 when none begins there.
size_t TerminatorAt(const char16_t* text, size_t n, size_t i) {
    if (text[i] == u';' || text[i] == u'/')
        return 1;
    if (text[i] == u'G' && i + 1 < n && text[i + 1] == u'O')
        return 2;
    return 0;
}

} // namespace

void SplitScriptStatements(const String& script,
                           const std::function<void(const String&, size_t)>& each) {
    const char16_t* text = script.GetText();
    const size_t n = script.GetLength();
    size_t position = 0;
    while (position < n) {
        while (position < n && IsSkipped(text[position]))
            ++position;
        if (position >= n)
            break;
        // The statement's first character counts as the start of a line.
        size_t end = n;
        size_t terminator = 0;
        for (size_t i = position; i < n; ++i) {
            const bool lineStart = i == position || text[i - 1] == u'\n' || text[i - 1] == u'\r';
            if (lineStart && (terminator = TerminatorAt(text, n, i)) != 0) {
                end = i;
                break;
            }
        }
        String statement;
        statement.SetGrowBy(static_cast<unsigned int>(end - position) + 1);
        for (size_t i = position; i < end; ++i)
            if (text[i] != u'\r')
                statement += text[i];
        // For "SELECT 1", a line end and ";", end is 9 and the callback gets 10; the line end
        // stays in the statement. The position advances in every round, since an empty statement
        // implies a terminator.
        position = end + terminator;
        // Empty when the terminator comes first, as with a lone "GO": it is passed over without a
        // call.
        if (!statement.IsEmpty())
            each(statement, position);
    }
}

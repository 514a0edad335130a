// Output streams that collect text into a narrow string.
#pragma once

#include "base/StringT.h"
#include "base/VOutputStream.h"

// Appends everything written to a target narrow string, texts in the system (ANSI) code page.
// Without a target every write is ignored. The stream does not own its target.
class VNarrowStringStream : public VOutputStream {
public:
    explicit VNarrowStringStream(Vantrel::StringT<char>* target = nullptr) : m_target(target) {}

    Vantrel::StringT<char>* GetTarget() const { return m_target; }
    void SetTarget(Vantrel::StringT<char>* target) { m_target = target; }

    // Appends the character's low eight bits.
    void WriteChar(char16_t c) override;
    void WriteBytes(const void* data, unsigned int count) override;
    // Appends WideToAnsi(text).
    void WriteText(const Vantrel::StringT<char16_t>& text) override;
    void Flush() override {}

private:
    Vantrel::StringT<char>* m_target;
};

// Passes everything on to an inner stream, texts re-encoded so that a narrow string stream
// behind it receives UTF-8 bytes. Without an inner stream every write is ignored. The stream
// does not own the inner one.
class VUtf8Stream : public VOutputStream {
public:
    explicit VUtf8Stream(VOutputStream* inner = nullptr) : m_inner(inner) {}

    VOutputStream* GetInner() const { return m_inner; }
    void SetInner(VOutputStream* inner) { m_inner = inner; }

    void WriteChar(char16_t c) override;
    void WriteBytes(const void* data, unsigned int count) override;
    // The text's UTF-8 bytes, each widened through the ANSI code page, to the inner WriteText.
    void WriteText(const Vantrel::StringT<char16_t>& text) override;
    void Flush() override;

private:
    VOutputStream* m_inner;
};

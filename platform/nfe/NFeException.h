#pragma once

#include <stdexcept>

#include <QString>

// The error the NF-e component raises. The roads classify failures by words of
// its text (Falhas.h builds those texts and classifies them), so the text is
// the contract, not the type.
class EACBrNFeException : public std::runtime_error
{
public:
    explicit EACBrNFeException(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

#include "posfiles/ArquivoLogEventos.h"

CampoDia RegistroLogEventos::supervisor() const
{
    // The position after the text, counted from 0 when it is absent, as the
    // terminals' own viewer reads it.
    const qsizetype onde = m_linha.indexOf(QByteArrayView("Supervisor: "));
    return CampoDia::corta(m_linha, onde + 1 + 12, 22);
}

#include "posfiles/ArquivoCupons.h"

#include <algorithm>

namespace {

// Text order of the sequence against a four-character bound: a shorter
// sequence that is a prefix of the bound sorts before it.
int comparaSequencia(QByteArrayView sequencia, QByteArrayView limite)
{
    const auto [a, b] = std::mismatch(sequencia.begin(), sequencia.end(), limite.begin(), limite.end());
    if (a == sequencia.end())
        return b == limite.end() ? 0 : -1;
    if (b == limite.end())
        return 1;
    return uchar(*a) < uchar(*b) ? -1 : 1;
}

} // namespace

bool RegistroCupom::cabecalho() const
{
    return sequencia() == "0000" && tipo() == 'H';
}

bool RegistroCupom::item() const
{
    const QByteArrayView s = sequencia().bytes();
    if (s.size() == 4) {
        // Four characters compare as text in the order of their big-endian number.
        const auto n = quint32(uchar(s[0])) << 24 | quint32(uchar(s[1])) << 16 | quint32(uchar(s[2])) << 8
            | quint32(uchar(s[3]));
        return n > 0x30303030u && n < 0x38383838u; // "0000" and "8888"
    }
    return comparaSequencia(s, "0000") > 0 && comparaSequencia(s, "8888") < 0;
}

CampoDia RegistroCupom::descricaoPagamento() const
{
    return pagamentoSegundo() ? CampoDia::corta(m_linha, 9, 16) : CampoDia::corta(m_linha, 6, 16);
}

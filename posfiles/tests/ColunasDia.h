#pragma once

#include <gtest/gtest.h>

#include <QByteArrayView>

#include <initializer_list>

#include "posfiles/ArquivoDia.h"

// One column of a typed record and the characters the layout puts there.
struct ColunaEsperada
{
    const char *nome;
    CampoDia campo;
    const char *esperado;
};

inline void confereColunas(const std::initializer_list<ColunaEsperada> &colunas)
{
    for (const ColunaEsperada &c : colunas) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(c.campo.bytes(), QByteArrayView(c.esperado));
    }
}

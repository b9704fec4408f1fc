#pragma once

// What the tests of the duplicate recovery and of the cancellation road look
// at: the files of one note in the day folder, its log lines and the calls
// SEFAZ received.

#include <gtest/gtest.h>

#include "gerenciador/tests/LojaTeste.h"
#include "platform/nfe/ChaveAcesso.h"
#include "platform/nfe/XmlDocument.h"
#include "platform/nfe/XmlSigner.h"

class EstradaTeste : public LojaComSefaz
{
protected:
    QString dia() const { return pastaDia(hoje()); }

    // The store as it was before the case before: no server files, no files
    // the component kept, no log, SEFAZ's script empty (what SEFAZ holds stays).
    void recomeca()
    {
        QDir(gravacao()).removeRecursively();
        QDir(programa() + QStringLiteral("XML")).removeRecursively();
        QDir().mkpath(contingencia());
        QFile::remove(programa() + QStringLiteral("Log_Gerenciador.Log"));
        sim().clearScript();
    }
    int chamadas() { return int(sim().requests().size()); }

    // The event log as "status key message", the note's key written K and its
    // twin G.
    QStringList linhas(const QString &chave) const
    {
        QStringList out;
        for (const QString &l : log()) {
            const Linha c = colunas(l);
            const QString k = c.chave == chave      ? QStringLiteral("K")
                : c.chave == nfe::chaveGemea(chave) ? QStringLiteral("G")
                                                    : c.chave;
            out << c.status + QLatin1Char(' ') + k + QLatin1Char(' ') + c.mensagem;
        }
        return out;
    }

    // A folder's files of the note and of its twin, the own stem left out and
    // the twin's written "G:".
    static QStringList daNota(const QString &pasta, const QString &chave)
    {
        QStringList out;
        for (const QString &f : nomes(pasta)) {
            if (f.startsWith(chave))
                out << f.mid(49);
            else if (f.startsWith(nfe::chaveGemea(chave)))
                out << QStringLiteral("G:") + f.mid(49);
        }
        return out;
    }
    QStringList doDia(const QString &chave) const { return daNota(dia(), chave); }

    static QString digestDe(const QByteArray &documento)
    {
        return nfe::digestValue(nfe::XmlDocument::parse(documento).root());
    }

    // An expected line that ends in "*" is matched by its beginning; "<S>"
    // stands for the name stem.
    static void confereLinhas(
        const QStringList &vistas, const QStringList &esperadas, const QString &stem, const char *descricao)
    {
        ASSERT_EQ(vistas.size(), esperadas.size()) << descricao << "\n"
                                                   << vistas.join(QLatin1Char('\n')).toStdString();
        for (qsizetype i = 0; i < vistas.size(); ++i) {
            QString e = esperadas.at(i);
            e.replace(QStringLiteral("<S>"), stem);
            if (e.endsWith(QLatin1Char('*')))
                EXPECT_TRUE(vistas.at(i).startsWith(e.chopped(1)))
                    << descricao << ": " << vistas.at(i).toStdString();
            else
                EXPECT_EQ(vistas.at(i), e) << descricao;
        }
    }
};

/*
 * Turns the permission table between its scrambled lines and name/level pairs, and the level digit
 * between its stored form and the text shown. LePermissoes and GravaPermissoes share one key and
 * one name width, so a file written by one reads back in the other.
 */
#include "posfiles/Permissoes.h"

#include "foundation/FuncEmbaralhador.h"
#include "foundation/FuncIdentificadores.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/TextFile.h"
#include "posfiles/ArquivosMestre.h"

namespace Permissoes {

namespace {

constexpr int kChaveEmbaralhador = 11;
constexpr int kTamanhoNome = 38;

} // namespace

// The position in this list is the stored digit, and DigitoNivel recognises a text by its first
// letter: keep the order, and keep the first letters distinct.
QStringList TextosNiveis()
{
    return { QStringLiteral("O-Operador"), QStringLiteral("S-Supervisor"), QStringLiteral("G-Gerente"),
        QStringLiteral("D-Diretoria"), QStringLiteral("N-Não Pede Autorização") };
}

QString TextoNivel(const QString &digito)
{
    const QStringList textos = TextosNiveis();
    if (digito.size() == 1 && digito.at(0) >= u'0' && digito.at(0) <= u'4')
        return textos.at(digito.at(0).unicode() - u'0');
    return digito;
}

// The letter's case counts. "G-Gerente" gives "2"; a digit such as "3" matches no letter and
// passes through, and empty text stays empty.
QString DigitoNivel(const QString &texto)
{
    const QString letra = rtl::Copy(rtl::Trim(texto), 1, 1);
    const QStringList textos = TextosNiveis();
    for (qsizetype i = 0; i < textos.size(); ++i)
        if (letra == textos.at(i).left(1))
            return QString::number(i);
    return letra;
}

// Appends to permissoes without clearing it, so entries already there stay in front.
QString LePermissoes(const QString &arquivo, QList<Permissao> &permissoes)
{
    rtl::TextLineReader reader;
    if (!rtl::fileExists(arquivo) || !reader.open(arquivo))
        return TFuncGerais::ErroDeAcesso(arquivo);
    QString linha;
    while (reader.readLine(linha)) {
        const QString registro = TFuncGerais::DecryptSTR(linha, kChaveEmbaralhador);
        permissoes.append({ rtl::Copy(registro, 1, kTamanhoNome), rtl::Copy(registro, kTamanhoNome + 1, 1) });
    }
    if (!reader.error().isEmpty())
        return TFuncGerais::ErroDeAcesso(arquivo);
    return QStringLiteral("OK");
}

QString GravaPermissoes(const QString &arquivo, const QList<Permissao> &permissoes)
{
    QStringList linhas;
    linhas.reserve(permissoes.size());
    for (const Permissao &p : permissoes) {
        const QString nome = TFuncGerais::CompletaBrancosDireita(rtl::Trim(p.nome).toUpper(), kTamanhoNome);
        // The level is added as it stands; it must be one character for the record to keep its 39.
        linhas << TFuncGerais::EncryptSTR(nome + p.nivel, kChaveEmbaralhador);
    }
    return TFuncGerais::GravaArquivoInteiro(arquivo, linhas);
}

} // namespace Permissoes

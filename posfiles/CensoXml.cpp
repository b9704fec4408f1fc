#include "posfiles/CensoXml.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <stdexcept>

#include "foundation/FuncIdentificadores.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/Strings.h"
#include "posfiles/NomesXml.h"
#include "posfiles/TotaisDia.h"

using namespace Qt::StringLiterals;

namespace TFuncGerais {

namespace {

// The sort key of a version: characters 1-48 (the document), its three-digit
// rank, then name characters 49-58; the rank puts the best version of each
// document last among its siblings.
QString chaveOrdem(const QString &nome, const QString &rank)
{
    return NomeXml::Identidade(nome) + rank + rtl::Copy(nome, 49, 10);
}

QString rankCancelamento(const QString &nome)
{
    const QString tokens[] = { NomeXml::kCanCtCt, NomeXml::kCanOkCt, NomeXml::kCanCtOk, NomeXml::kCanOkOk };
    for (int i = 0; i < 4; ++i)
        if (nome.contains(tokens[i]))
            return u"00"_s + QString::number(i + 1);
    return QString();
}

bool emissao(const QString &nome)
{
    return nome.contains(NomeXml::kAutorizada) || nome.contains(NomeXml::kContingencia);
}

// The terminal's files in the day folder, hidden ones too, in name order. The
// folder holds the documents of every terminal, tens of thousands of them, and
// an all-terminal query runs a census per terminal: only the terminal's names
// are kept and sorted.
QStringList lista(const QString &pasta, const QString &pdv)
{
    QStringList nomes = rtl::fileNamesIn(pasta);
    nomes.removeIf([&pdv](const QString &nome) { return NomeXml::Terminal(nome) != pdv; });
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

// The names of a listing, found by their exact spelling or else without
// regard to case.
class Nomes
{
public:
    explicit Nomes(const QStringList &nomes)
    {
        for (const QString &n : nomes) {
            m_exatos.insert(n, true);
            m_semCaixa.insert(n.toLower(), n);
        }
    }
    QString real(const QString &nome) const
    {
        if (m_exatos.contains(nome))
            return nome;
        return m_semCaixa.value(nome.toLower());
    }

private:
    QHash<QString, bool> m_exatos;
    QHash<QString, QString> m_semCaixa;
};

// Walks a sorted list and deletes every version that a later entry of the same
// document supersedes: the file named by the previous key's characters 1-48 and
// 52-61 (name characters 49-58), plus sufixo.
void removeSuperados(
    const QStringList &ordenada, const QString &pasta, const Nomes &nomes, const QString &sufixo)
{
    QString anterior = u"*"_s;
    for (const QString &chave : ordenada) {
        if (chave.size() > 8 && rtl::Copy(chave, 1, 48) == rtl::Copy(anterior, 1, 48)) {
            const QString real
                = nomes.real(rtl::Copy(anterior, 1, 48) + rtl::Copy(anterior, 52, 10) + sufixo);
            if (!real.isEmpty())
                QFile::remove(pasta + real); // a failed deletion leaves the file to be counted
        }
        anterior = chave;
    }
}

// The document's value: the text between the first "<vNF>" and the first
// "</vNF>" of its lines joined, reduced to digits and decimal separators.
rtl::Currency valorNota(QByteArray conteudo)
{
    conteudo.removeIf([](char c) { return c == '\r' || c == '\n'; });
    const qsizetype inicio = conteudo.indexOf("<vNF>");
    if (inicio < 0)
        return {};
    const qsizetype fim = conteudo.indexOf("</vNF>");
    const qsizetype de = inicio + 5;
    const QString texto = fim > de ? QString::fromLatin1(conteudo.mid(de, fim - de)) : QString();
    return rtl::StrToCurr(So_Numerosv(texto, Programa::Pervista));
}

} // namespace

bool Le_XMLs(const QString &cDirBusca, const QString &cPDV)
{
    const QString pasta = rtl::Copy(cDirBusca, 1, cDirBusca.size() - 3);

    // 1-3. Rank the versions of each document and keep only the best.
    const QStringList primeira = lista(pasta, cPDV);
    QStringList cancelamentos;
    QStringList emissoes;
    for (const QString &nome : primeira) {
        if (NomeXml::Cancelamento(nome)) {
            const QString rank = rankCancelamento(nome);
            cancelamentos << (rank.isEmpty() ? QString() : chaveOrdem(nome, rank));
        } else if (emissao(nome)) {
            emissoes << chaveOrdem(nome, nome.contains(NomeXml::kAutorizada) ? u"008"_s : u"007"_s);
        }
    }
    SortArray(cancelamentos);
    SortArray(emissoes);
    const Nomes nomes(primeira);
    removeSuperados(cancelamentos, pasta, nomes, u".XML"_s);
    removeSuperados(emissoes, pasta, nomes, QString());

    // 4. The figures start from zero; a terminal without emission documents ends here.
    pXML_Cp_Qt = 0;
    pXML_Cp_CAN = 0;
    pXML_Cp_tot = {};
    pXML_Vl_CAN = {};
    if (emissoes.isEmpty())
        return true;

    // 5. Count and total what the folder holds now.
    QStringList cancelados;
    QHash<QString, rtl::Currency> valores; // the first document of each key, with its value
    for (const QString &nome : lista(pasta, cPDV)) {
        const bool cancelamento = NomeXml::Cancelamento(nome);
        if (!cancelamento && !emissao(nome))
            continue;
        QFile arquivo(pasta + nome);
        if (!arquivo.open(QIODevice::ReadOnly)) {
            // Gerenciador files and deletes in this folder meanwhile: a file
            // gone since the listing is simply no longer part of the day.
            if (!QFileInfo::exists(arquivo.fileName()))
                continue;
            throw std::runtime_error(QString(arquivo.errorString() + u": "_s + pasta + nome).toStdString());
        }
        const QByteArray conteudo = arquivo.readAll();
        if (arquivo.error() != QFileDevice::NoError)
            throw std::runtime_error(QString(arquivo.errorString() + u": "_s + pasta + nome).toStdString());
        if (cancelamento) {
            ++pXML_Cp_CAN;
            cancelados << NomeXml::Identidade(nome);
        } else {
            const rtl::Currency valor = valorNota(conteudo);
            ++pXML_Cp_Qt;
            pXML_Cp_tot += valor;
            if (!valores.contains(NomeXml::Identidade(nome)))
                valores.insert(NomeXml::Identidade(nome), valor);
        }
    }

    // 6. The cancelled documents' values.
    for (const QString &identidade : cancelados) {
        const auto achado = valores.constFind(identidade);
        if (achado != valores.constEnd())
            pXML_Vl_CAN += *achado;
    }
    return true;
}

void SortArray(QStringList &Matriz)
{
    std::sort(Matriz.begin(), Matriz.end());
}

} // namespace TFuncGerais

#include "gerenciador/ArquivosContingencia.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <strings.h>

#include "foundation/FuncArquivos.h"
#include "foundation/ObjetoIni.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/Strings.h"
#include "posfiles/NomesXml.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kErro = u"ERR"_s;

QString chaveIndice(const QString &nome)
{
    return nome.toCaseFolded();
}

bool falhou(const QString &resultado)
{
    return resultado.startsWith(kErro);
}

} // namespace

// ---------------------------------------------------------------- TPastaArquivos

TPastaArquivos::TPastaArquivos(const QString &pasta, const QString &prefixo)
    : m_pasta(rtl::withSeparator(rtl::resolvePath(rtl::withSeparator(pasta))))
    , m_prefixo(prefixo)
{
    lista();
}

void TPastaArquivos::lista()
{
    m_ordem.clear();
    m_indice.clear();
    m_erro = false;
    m_existe = QFileInfo(m_pasta).isDir();
    if (!m_existe)
        return;
    // The folder's own entries, read raw: a name is decoded only when it
    // begins with the prefix, so a pass over tens of thousands of other notes
    // costs little more than the system's reading of the folder.
    const QByteArray pasta = QFile::encodeName(m_pasta);
    DIR *dir = ::opendir(pasta.constData());
    if (!dir) {
        m_erro = true;
        return;
    }
    const QByteArray prefixo = m_prefixo.toUtf8();
    const bool ascii = std::all_of(prefixo.begin(), prefixo.end(), [](char c) { return uchar(c) < 0x80; });
    for (;;) {
        errno = 0;
        const dirent *e = ::readdir(dir);
        if (!e) {
            m_erro = errno != 0;
            break;
        }
        if (ascii && ::strncasecmp(e->d_name, prefixo.constData(), size_t(prefixo.size())) != 0)
            continue;
        const QString nome = QFile::decodeName(e->d_name);
        if (!ascii && !nome.startsWith(m_prefixo, Qt::CaseInsensitive))
            continue;
        if (e->d_type != DT_REG && !(e->d_type == DT_UNKNOWN || e->d_type == DT_LNK))
            continue;
        if (e->d_type != DT_REG && !QFileInfo(m_pasta + nome).isFile())
            continue;
        m_indice.insert(chaveIndice(nome), m_ordem.size());
        m_ordem.append(nome);
    }
    ::closedir(dir);
}

bool TPastaArquivos::guardado(const QString &nome) const
{
    return nome.startsWith(m_prefixo, Qt::CaseInsensitive);
}

bool TPastaArquivos::tem(const QString &nome) const
{
    if (!guardado(nome))
        return rtl::fileExists(m_pasta + nome);
    return m_indice.contains(chaveIndice(nome));
}

QString TPastaArquivos::caminho(const QString &nome) const
{
    if (!guardado(nome))
        return rtl::resolveName(m_pasta, nome);
    const auto it = m_indice.constFind(chaveIndice(nome));
    return m_pasta + (it == m_indice.constEnd() ? nome : m_ordem.at(*it));
}

bool TPastaArquivos::apaga(const QString &nome)
{
    if (!guardado(nome))
        return rtl::deleteFile(m_pasta + nome);
    const auto it = m_indice.find(chaveIndice(nome));
    if (it == m_indice.end())
        return false;
    const qsizetype pos = *it;
    if (!QFile::remove(m_pasta + m_ordem.at(pos)) && QFileInfo::exists(m_pasta + m_ordem.at(pos)))
        return false;
    m_indice.erase(it);
    m_ordem[pos].clear();
    return true;
}

void TPastaArquivos::registra(const QString &nome)
{
    if (!guardado(nome) || tem(nome))
        return;
    m_indice.insert(chaveIndice(nome), m_ordem.size());
    m_ordem.append(nome);
}

void TPastaArquivos::garante()
{
    if (m_existe)
        return;
    TFuncGerais::ChecaCriaSub(m_pasta, u"2"_s);
    m_existe = QFileInfo(m_pasta).isDir();
}

QList<TPastaArquivos::Entrada> TPastaArquivos::comecandoCom(const QString &inicio) const
{
    Q_ASSERT(guardado(inicio));
    QList<Entrada> out;
    for (const QString &nome : m_ordem)
        if (!nome.isEmpty() && nome.startsWith(inicio, Qt::CaseInsensitive))
            out.append({ nome, QFileInfo(m_pasta + nome).size() });
    return out;
}

// ---------------------------------------------------------------- the road's routines

namespace Contingencia {

QString Retorna_Data(const QString &lArquivo)
{
    QFile file(rtl::resolvePath(lArquivo));
    if (!file.open(QIODevice::ReadOnly))
        return kErro;
    QByteArray texto = file.readAll();
    if (file.error() != QFile::NoError)
        return kErro;
    // The lines joined, as a line-by-line read would give them.
    texto.replace('\r', QByteArray()).replace('\n', QByteArray());
    static const QByteArray marca = "<dhEmi>";
    const qsizetype at = texto.indexOf(marca);
    if (at < 0)
        return kErro;
    const QString data = QString::fromLatin1(texto.mid(at + marca.size(), 10));
    const QString dia = rtl::Copy(data, 3, 2) + rtl::Copy(data, 6, 2) + rtl::Copy(data, 9, 2);
    return NomeXml::DiaValido(dia) ? dia : kErro;
}

QString Transmite_Arquivos(const QString &lOrigem, const QString &lDestino, const QString &lPastaDestino)
{
    // Reporting success for a move into a folder that is not there would let
    // the road log a document as filed that never left the contingency folder.
    if (!rtl::directoryExists(lPastaDestino))
        return u"ERR.Pasta Destino Não Existe"_s;
    const QString origem = rtl::resolvePath(lOrigem);
    const QString destino = rtl::resolvePath(lDestino);
    if (origem.compare(destino, Qt::CaseInsensitive) == 0)
        return u"OK!"_s;
    const QString canonica = QFileInfo(destino).canonicalFilePath();
    if (!canonica.isEmpty() && canonica == QFileInfo(origem).canonicalFilePath())
        return u"OK!"_s;
    // The copy replaces an older destination only once it is whole; a failed
    // copy leaves both files as they were.
    const QString resultado = TFuncGerais::lerArquivoBin(origem, destino, TFuncGerais::Programa::Gerenciador);
    if (falhou(resultado))
        return resultado;
    if (TFuncGerais::Calcula_Tamanho(origem) == TFuncGerais::Calcula_Tamanho(destino))
        rtl::deleteFile(origem);
    else
        rtl::deleteFile(destino);
    return resultado;
}

void TestaDestinoOK(TPastaArquivos &pasta, const QString &cNome)
{
    if (pasta.tem(cNome + u"OK.XML"_s) && pasta.tem(cNome + u"CT.XML"_s))
        pasta.apaga(cNome + u"CT.XML"_s);
}

void TestaDestinoOK(const QString &cPastaDestino, const QString &cNome)
{
    TPastaArquivos pasta(cPastaDestino, cNome);
    TestaDestinoOK(pasta, cNome);
}

QString MontaChaveNova(const QString &xChave, TPastaArquivos &pasta, const QString &sName)
{
    const QString gemea = NomeXml::ChaveGemea(xChave);
    if (!NomeXml::ChaveValida(xChave) || gemea.isEmpty())
        return u"NAO"_s;
    const QString sufixo = rtl::Copy(sName, 45, 4);
    QString resultado = u"NAO"_s;
    for (const QString &chave : { xChave, gemea }) {
        pasta.apaga(chave + sufixo + u"-CT.Xml"_s);
        if (pasta.tem(chave + sufixo + u"-OK.Xml"_s))
            resultado = u"SIM"_s;
    }
    return resultado;
}

QString MontaChaveNova(const QString &xChave, const QString &cPastaDestino, const QString &sName)
{
    // The key and its twin share their first 34 characters.
    TPastaArquivos pasta(cPastaDestino, rtl::Copy(xChave, 1, 34));
    return MontaChaveNova(xChave, pasta, sName);
}

QString TestaDestinoN(TPastaArquivos &pasta, const QString &lArquivo, const QString &lOrigem,
    const QString &lTipo, const QString &lXmlOrigem, qint64 lTamanho)
{
    QString resultado = u"FAZ"_s;
    if (pasta.erroListagem())
        resultado = kErro;
    QList<TPastaArquivos::Entrada> versoes = pasta.comecandoCom(lArquivo);
    // Only the name tells a cancellation: the folders above it are the
    // store's and may hold anything.
    const auto versaoCt = [](const QString &nome) {
        return nome.contains(NomeXml::kContingencia) && !NomeXml::Cancelamento(nome);
    };
    const auto versaoOk = [](const QString &nome) {
        return nome.contains(NomeXml::kAutorizada) && !NomeXml::Cancelamento(nome);
    };
    // Authorised copies of the note. An accepted cancellation ("OK-CAN-OK")
    // holds "OK" too, but it is no copy of the note: counted as one, it would
    // be deleted as the smaller of two.
    qsizetype autorizadas = 0;
    for (const auto &v : versoes)
        if (versaoOk(v.nome))
            ++autorizadas;
    // Copies the document into the day folder (under `nome`) and deletes it
    // from the contingency folder once the copy is whole.
    const auto arquiva = [&](const QString &nome) {
        const QString r = TFuncGerais::lerArquivoBinResolvido(lOrigem, pasta.caminho(nome));
        if (falhou(r))
            return false;
        pasta.registra(nome);
        rtl::deleteFile(lOrigem);
        return true;
    };

    if (versoes.isEmpty()) {
        if (lTipo == NomeXml::kAutorizada) {
            pasta.garante();
            arquiva(lXmlOrigem);
            resultado = u"NAO"_s;
        }
        return resultado;
    }
    versoes.append({ QString(), 0 });

    if (lTipo == NomeXml::kContingencia) {
        for (qsizetype i = 0; i < versoes.size(); ++i) {
            const auto &v = versoes.at(i);
            if (versaoCt(v.nome))
                pasta.apaga(v.nome); // an older contingency copy
            if (versaoOk(v.nome)) {
                // Authorised already: nothing to send.
                rtl::deleteFile(lOrigem);
                // Of two authorised copies the larger stays (the one with
                // SEFAZ's protocol); an empty file is never taken for one.
                qsizetype j = i + 1;
                while (j < versoes.size() && !versaoOk(versoes.at(j).nome))
                    ++j;
                if (autorizadas > 1 && j < versoes.size()) {
                    const auto &proxima = versoes.at(j);
                    if (v.tamanho < proxima.tamanho) {
                        if (v.tamanho != 0)
                            pasta.apaga(v.nome);
                    } else if (proxima.tamanho != 0) {
                        pasta.apaga(proxima.nome);
                    }
                }
                resultado = u"NAO"_s;
            }
        }
        return resultado;
    }

    for (const auto &v : versoes) {
        if (versaoCt(v.nome))
            pasta.apaga(v.nome);
        if (versaoOk(v.nome)) {
            if (autorizadas > 1) {
                // The document takes the place of a smaller copy; the copy
                // replaces it only once it is whole, so a copy that fails (the
                // document already filed at an earlier entry) deletes nothing.
                if (!arquiva(v.tamanho < lTamanho ? v.nome : lXmlOrigem))
                    return kErro;
            } else {
                rtl::deleteFile(lOrigem);
                resultado = u"NAO"_s;
            }
        } else {
            if (!arquiva(lXmlOrigem))
                return kErro;
        }
    }
    return u"NAO"_s;
}

} // namespace Contingencia

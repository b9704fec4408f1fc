/*
 * Validates XML against an XSD file with libxml2 and turns the outcome into text, where an empty
 * string means no objection. Parsed schemas sit in a process-wide cache shared by all validators,
 * while the document and validation context are created anew for each call. One collector gathers
 * libxml2's messages both when a schema is parsed and when a document is checked. validarSchema
 * takes the folder from the settings, and validarOuLevantar turns its text into an exception.
 */
#include "platform/nfe/SchemaValidator.h"

#include <map>
#include <memory>
#include <mutex>

#include <QDir>
#include <QFileInfo>

#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include "platform/nfe/Falhas.h"
#include "platform/nfe/NFeException.h"
#include "platform/nfe/XmlDocument.h"

namespace nfe {

namespace {

struct SchemaDeleter
{
    void operator()(xmlSchemaPtr s) const { xmlSchemaFree(s); }
};

struct CachedSchema
{
    QDateTime modified;
    std::shared_ptr<xmlSchema> schema;
};

// Parsing nfe_v4.00.xsd costs tens of milliseconds; a folder is parsed once per
// file and kept while the file is unchanged.
std::mutex g_cacheMutex;
// Keyed by the full schema path; read and written only with g_cacheMutex held.
std::map<QString, CachedSchema> g_cache;

struct Errors
{
    QStringList lines;
};

// Called by libxml2 once per reported error; keeps the first five, each prefixed with its node
// path when the error carries a node.
void collect(void *userData, xmlErrorPtr error)
{
    auto *errors = static_cast<Errors *>(userData);
    if (!error || errors->lines.size() >= 5)
        return;
    QString where;
    if (error->node) {
        auto *node = static_cast<xmlNodePtr>(error->node);
        xmlChar *path = xmlGetNodePath(node);
        where = QString::fromUtf8(reinterpret_cast<const char *>(path));
        // The path string is allocated by libxml2, so its own deallocator must release it.
        xmlFree(path);
    }
    const QString msg
        = falhas::mensagemDoSchema(QString::fromUtf8(error->message ? error->message : "").trimmed());
    errors->lines.append(where.isEmpty() ? msg : where + QStringLiteral(": ") + msg);
}

std::shared_ptr<xmlSchema> load(const QString &path, QString &error)
{
    const QFileInfo fi(path);
    // Held through the parse as well, so threads asking for the same new schema parse it once and
    // the others wait.
    std::lock_guard lock(g_cacheMutex);
    auto it = g_cache.find(path);
    // A different modification time leads to a new parse that replaces the entry; a validation
    // still using the old schema keeps it alive through its shared_ptr.
    if (it != g_cache.end() && it->second.modified == fi.lastModified())
        return it->second.schema;
    xmlSchemaParserCtxtPtr ctxt = xmlSchemaNewParserCtxt(QFile::encodeName(path).constData());
    Errors errors;
    xmlSchemaSetParserStructuredErrors(ctxt, collect, &errors);
    xmlSchemaPtr schema = xmlSchemaParse(ctxt);
    xmlSchemaFreeParserCtxt(ctxt);
    if (!schema) {
        // Failures are not cached, so the next call tries the file again.
        error = falhas::schemaIlegivel(fi.fileName(), errors.lines.join(u"; "));
        return {};
    }
    std::shared_ptr<xmlSchema> shared(schema, SchemaDeleter());
    g_cache[path] = { fi.lastModified(), shared };
    return shared;
}

} // namespace

SchemaValidator::SchemaValidator(const QString &schemaFolder)
    : m_folder(schemaFolder)
{
}

bool SchemaValidator::disponivel(const QString &schemaFile) const
{
    return !m_folder.isEmpty() && QFileInfo(QDir(m_folder).filePath(schemaFile)).isFile();
}

QString SchemaValidator::validar(const QByteArray &xml, const QString &schemaFile) const
{
    if (!disponivel(schemaFile))
        return {};
    initXmlLibraries();
    QString error;
    std::shared_ptr<xmlSchema> schema = load(QDir(m_folder).filePath(schemaFile), error);
    if (!schema)
        return error;
    XmlDocument doc;
    try {
        doc = XmlDocument::parse(xml);
    } catch (const EACBrNFeException &e) {
        return falhas::schemaDocumentoIlegivel(e.message());
    }
    xmlSchemaValidCtxtPtr vctxt = xmlSchemaNewValidCtxt(schema.get());
    Errors errors;
    xmlSchemaSetValidStructuredErrors(vctxt, collect, &errors);
    const int rc = xmlSchemaValidateDoc(vctxt, doc.doc());
    xmlSchemaFreeValidCtxt(vctxt);
    if (rc == 0)
        return {};
    // A nonzero result can also be an internal libxml2 failure (-1) with nothing collected; the
    // refusal still needs a reason.
    if (errors.lines.isEmpty())
        errors.lines.append(QStringLiteral("erro interno do validador"));
    return falhas::schemaRecusou(schemaFile, errors.lines.join(QStringLiteral("; ")));
}

QString validarSchema(const TConfiguracoes &configuracoes, const QByteArray &xml, const QString &schemaFile)
{
    return SchemaValidator(pastaSchemas(configuracoes.Arquivos)).validar(xml, schemaFile);
}

void validarOuLevantar(const TConfiguracoes &configuracoes, const QByteArray &xml, const QString &schemaFile)
{
    const QString error = validarSchema(configuracoes, xml, schemaFile);
    if (!error.isEmpty())
        throw EACBrNFeException(error);
}

} // namespace nfe

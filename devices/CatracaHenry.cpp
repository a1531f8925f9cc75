/*
 * Writes one command for one comanda as an XML file in the turnstile's folder. Both public
 * commands go through gravar, which builds the packet text, parses it, writes the tree back out as
 * UTF-8 bytes and commits them under the name from caminhoDoArquivo. The class keeps no state
 * between calls, so the folder comes in with every command; getCaminhoXML reads it from the
 * configuration.
 */
#include "devices/CatracaHenry.h"

#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/fs/Pastas.h"
#include "platform/fs/Arquivos.h"
#include "platform/db/LinhaConfiguracao.h"

#include <QSaveFile>

#include <pugixml.hpp>

namespace {

// Gives both the file name and ID_COMANDA, so the two always agree. The largest int, 2147483647,
// has ten digits, so a positive number never outgrows the width.
QString dezDigitos(int id) { return QStringLiteral("%1").arg(id, 10, 10, QLatin1Char('0')); }

} // namespace

QString CatracaHenrry::montarPacote(int id, QChar evento) {
    return QStringLiteral("<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                          "<FIELD attrname=\"ID_COMANDA\" fieldtype=\"string\" WIDTH=\"20\" />"
                          "<FIELD attrname=\"EVENTO\" fieldtype=\"string\" WIDTH=\"1\" /></FIELDS><PARAMS />"
                          "</METADATA><ROWDATA><ROW RowState=\"4\" ID_COMANDA=\"%1\" EVENTO=\"%2\" /></ROWDATA>"
                          "</DATAPACKET>")
        .arg(dezDigitos(id), QString(evento));
}

QString CatracaHenrry::caminhoDoArquivo(int id, const QString& caminhoArquivo) {
    return arquivoNaPastaWindows(caminhoArquivo, dezDigitos(id) + QStringLiteral(".xml"));
}

void CatracaHenrry::gravar(int id, const QString& caminhoArquivo, QChar evento) {
    pugi::xml_document documento;
    const QByteArray texto = montarPacote(id, evento).toUtf8();
    // parse_declaration keeps the declaration node. Without it pugixml would drop the node and
    // save would write its own default one, losing standalone="yes".
    const pugi::xml_parse_result lido =
        documento.load_buffer(texto.constData(), static_cast<size_t>(texto.size()),
                              pugi::parse_default | pugi::parse_declaration);
    if (!lido) throw Excecao(QStringLiteral("Pacote da catraca inválido: ") + QString::fromUtf8(lido.description()));

    struct Texto : pugi::xml_writer {
        QByteArray bytes;
        // pugixml may hand over the output in several pieces, so each call appends.
        void write(const void* dados, size_t tamanho) override {
            bytes.append(static_cast<const char*>(dados), static_cast<qsizetype>(tamanho));
        }
    } saida;
    documento.save(saida, "", pugi::format_raw, pugi::encoding_utf8);

    // Written aside under a name of this writer's own and put in place at
    // once over an earlier file of the comanda: the controller never reads
    // half a packet, and two tills releasing one comanda together each put
    // their whole packet (the last one stays).
    const QString destino = caminhoDoArquivo(id, caminhoArquivo);
    QSaveFile arquivo(destino);
    // With the fallback off, open fails when no temporary file can be created, instead of writing
    // straight into the target.
    arquivo.setDirectWriteFallback(false);
    // The order matters: the file is confirmed only after every byte was accepted. On a throw the
    // QSaveFile is destroyed uncommitted, which discards the temporary file and leaves an earlier
    // packet as it was.
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(saida.bytes) != saida.bytes.size() ||
        !confirmarArquivoNovo(arquivo))
        throw Excecao(QStringLiteral("Não foi possível gravar o arquivo da catraca ") + destino + QLatin1Char('.'));
}

bool CatracaHenrry::bloquearComanda(int id, const QString& caminhoArquivo) {
    gravar(id, caminhoArquivo, QLatin1Char('C'));
    return true;
}

bool CatracaHenrry::liberarComanda(int id, const QString& caminhoArquivo) {
    gravar(id, caminhoArquivo, QLatin1Char('L'));
    return true;
}

QString TDAOCatracaHenry::getCaminhoXML(db::Conexao& conexao) {
    db::Query q(conexao);
    q.setSQL(db::sqlConfiguracao(QStringLiteral("dsCaminhoCatraca CAMINHO")));
    q.open();
    // A table without rows gives an empty text too, not an error.
    return q.eof() ? QString() : q.campo(QStringLiteral("CAMINHO")).asString();
}

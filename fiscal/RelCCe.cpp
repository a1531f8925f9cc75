/*
 * Lays out the correction letter as a single title band on one A4 page and returns the generated
 * document. montarRelCCe places each control at fixed coordinates from top to bottom: issuer and
 * note, access key, conditions of use, event, correction text. Nothing flows, so making one block
 * taller means moving those below it by hand. The data arrives ready in TDadosRelCCe; the small
 * helpers derive only the phone line and the series.
 */
#include "fiscal/RelCCe.h"

#include "core/Funcoes.h"
#include "core/TelefoneImpresso.h"

namespace {

// "Tel " and the number as every printed document shows it (masked, or as
// the shop's register keeps it: the letter never goes without it).
QString telefone(const QString& fone) {
    const QString impresso = telefoneImpresso(fone);
    // Without a number the prefix goes too, so the header never shows a lone "Tel".
    return impresso.isEmpty() ? QString() : QStringLiteral("Tel ") + impresso;
}

// The note's series, from its access key (three digits after the model).
QString serieDaChave(const QString& chave) {
    const QString n = retornarSomenteNumeros(chave);
    // The series is found by position, which holds only for a full key of 44 digits; other lengths
    // give an empty text.
    if (n.size() != 44) return {};
    // Positions 22 to 24, counted from zero, hold the series; going through an integer drops the
    // leading zeros, so "001" prints as "1".
    return QString::number(n.mid(22, 3).toInt());
}

} // namespace

QString condicaoDeUsoCCe() {
    // The breaks are the \n marks, not the ends of the source literals, which the compiler joins.
    // They are placed for the memo's 6-point type, so rewording means placing them again.
    return QStringLiteral(
        "A Carta de Correção é disciplinada pelo § 1º-A do art. 7º do Convênio S/N, de 15 de "
        "dezembro de 1970 e pode ser utilizada para regularização de erro\n"
        "ocorrido na emissão de documento fiscal, desde que o erro não esteja relacionado "
        "com: I - as variáveis que determinam o valor do imposto tais como:\n"
        "base de cálculo, alíquota, diferença de preço, quantidade, valor da operação ou da "
        "prestação; II - a correção de dados cadastrais que implique mudança\n"
        "do remetente ou do destinatário; III - a data de emissão ou de saída.");
}

rel::Documento montarRelCCe(const TDadosRelCCe& d) {
    rel::Relatorio r;
    r.titulo = QStringLiteral("CC-e");
    r.papelMm = {210, 297};
    rel::Banda& b = r.adicionarBanda(rel::TipoBanda::Titulo, 1000, QStringLiteral("RLBand1"));
    // Returns the control's address so a call can go on to set the alignment, which most labels
    // leave alone. Size is 8 points and weight normal unless given.
    auto rot = [&](const char* nome, QRectF ret, const QString& texto, double pontos = 8, bool negrito = false) {
        rel::Controle& c = b.rotulo(QString::fromLatin1(nome), ret, texto);
        c.fonte.pontos = pontos;
        c.fonte.negrito = negrito;
        return &c;
    };
    b.moldura(QStringLiteral("molduraCabecalho"), {0, 0, 718, 130});
    b.imagem(QStringLiteral("RLI_logo"), {6, 6, 110, 110}, d.logo);
    const bool cabecalho = !d.semCabecalhoEmitente;
    QString empresa = cabecalho ? RetiraAcento(d.razaoSocial) : QString();
    // Comes after the header choice so the test-environment warning replaces the company name, and
    // appears even when semCabecalhoEmitente leaves the other header lines empty.
    if (d.homologacao) empresa = QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
    rot("QrlbEMpresa", {125, 20, 330, 16}, empresa, 9, true)->alinhamento = rel::Alinhamento::Centro;
    rot("QrlbEndereco", {135, 40, 320, 14},
        cabecalho ? RetiraAcento(d.endereco) + QStringLiteral(" , ") + RetiraAcento(d.numero) + QStringLiteral(" , ") + d.cep
                  : QString())
        ->alinhamento = rel::Alinhamento::Centro;
    rot("QrlbBairro", {125, 58, 330, 14},
        cabecalho ? RetiraAcento(d.bairro) + QStringLiteral(" , ") + d.cidade + QLatin1Char(' ') + d.uf : QString())
        ->alinhamento = rel::Alinhamento::Centro;
    rot("QrlbTelefone", {125, 76, 330, 14}, cabecalho ? telefone(d.fone) : QString())->alinhamento =
        rel::Alinhamento::Centro;
    rot("lblCCe", {470, 8, 240, 20}, QStringLiteral("CC-e"), 14, true);
    rot("lblCarta", {470, 32, 240, 16}, QStringLiteral("CARTA DE CORREÇÃO"), 10, true);
    rot("lblEletronica", {470, 50, 240, 16}, QStringLiteral("ELETRÔNICA"), 10, true);
    rot("QRLNFE2", {470, 72, 240, 16}, QStringLiteral("N° ") + d.numeroNota, 10, true);
    // The trim removes the blank left after "Série:" when the key yields no series.
    rot("lblSerie", {470, 92, 120, 14}, QString(QStringLiteral("Série: ") + serieDaChave(d.chave)).trimmed());
    rot("lblFolha", {600, 92, 110, 14}, QStringLiteral("Folha 1 de 1"));
    b.moldura(QStringLiteral("molduraChave"), {0, 136, 718, 110});
    rot("lblFisco", {6, 140, 200, 14}, QStringLiteral("Controle do Fisco"));
    // Code 128 C encodes digits in pairs, so chave should hold digits only; its 44 make 22 pairs.
    // The same text is printed below for reading.
    b.codigoBarras(QStringLiteral("RLBarcode1"), {150, 156, 420, 50}, rel::Simbologia::Code128C, d.chave);
    rot("QrlChave", {150, 210, 420, 14}, d.chave, 9, true)->alinhamento = rel::Alinhamento::Centro;
    rot("lblConsulta", {6, 228, 706, 14},
        QStringLiteral("CHAVE  DE  ACESSO  DA  NF-E  CONSULTA  NO  SITE  www.nfe.fazenda.gov.br/portal"), 7);
    rot("lblCondicao", {6, 256, 300, 14}, QStringLiteral("CONDIÇÂO DE USO"), 8, true);
    rel::Controle& cond = b.memo(QStringLiteral("memoCondicao"), {6, 272, 706, 64}, condicaoDeUsoCCe(), false);
    cond.fonte.pontos = 6;
    rot("lblEventos", {6, 346, 300, 14}, QStringLiteral("EVENTOS / CORREÇÕES"), 8, true);
    // Each heading shares its left edge and width with the value 16 units below, so a column's two
    // labels must move together.
    rot("lblSeq", {6, 364, 60, 14}, QStringLiteral("SEQ"), 8, true);
    rot("lblStat", {70, 364, 60, 14}, QStringLiteral("STAT"), 8, true);
    rot("lblData", {140, 364, 200, 14}, QStringLiteral("DATA DO REGISTRO"), 8, true);
    rot("lblProtocolo", {350, 364, 250, 14}, QStringLiteral("NUMERO DO PROTOCOLO"), 8, true);
    rot("rlSeq", {6, 380, 60, 14}, d.sequencia);
    // The status is fixed text, not a field of TDadosRelCCe, so each letter prints the same one.
    rot("rlStat", {70, 380, 60, 14}, QStringLiteral("135"));
    rot("rlData", {140, 380, 200, 14}, d.dataHora);
    rot("rlProtocolo", {350, 380, 250, 14}, d.protocolo);
    rel::Controle& memo = b.memo(QStringLiteral("rlMemo"), {6, 400, 706, 200}, d.correcao, true);
    memo.fonte.pontos = 9;
    return r.gerar();
}

#pragma once
// The files of the TEF exchanges: Windows-1252 text, lines ended by CR LF,
// in Windows folders mapped under the configured root (platform/fs/
// PastasWindows.h). A TEF Dial line is "NNN-SSS = value": three digits of the
// field number, "-", three digits of its sequence, " = " and the value; a
// line that does not have that shape is not read at all.

#include <QString>
#include <QMap>
#include <QStringList>

#include <optional>

namespace tef {

// The local path of a file of a Windows folder (name found ignoring case).
QString arquivo(const QString& pastaWindows, const QString& nome);
// The local path of a Windows path ("C:\Bcard\Resposta.txt"); a local path
// is returned as it is.
QString caminhoLocal(const QString& caminho);
bool existe(const QString& pastaWindows, const QString& nome);
void apagar(const QString& pastaWindows, const QString& nome);

// Writes the lines, each followed by CR LF (or the text as it is without a
// line end), creating the folder when missing. Throws Excecao on failure.
void gravar(const QString& caminho, const QStringList& linhas);
void gravarSemFimDeLinha(const QString& caminho, const QString& texto);
// The lines of a file (CR LF or LF); a last empty piece is dropped, and so is
// a UTF-8 byte order mark before the first line. Throws Excecao when the file
// cannot be read.
QStringList lerLinhas(const QString& caminho);

// Writes IntPos.TMP of the request folder and moves it to IntPos.001 without
// ever replacing a request still there; `pausaMs` is paused between the two.
// False (and `mensagem` set, IntPos.TMP removed) when a request is pending or
// the file could not be written.
bool enviarRequisicao(const QString& pastaRequisicao, const QStringList& linhas, QString& mensagem,
                      int pausaMs = 0);

// Up to `vezes` looks for `nome` in the folder, `intervaloMs` apart (a pause
// after every look that fails); found: deleted, true. False when not found
// or the operator gave up.
bool aguardarStatus(const QString& pastaWindows, const QString& nome, int vezes, int intervaloMs);

// One line read by its grammar "NNN-SSS = value" (ASCII digits, exactly one
// blank each side of "="; a line ending in "NNN-SSS =" has an empty value).
struct CampoTef {
    int numero = -1;
    int sequencia = -1;
    QString valor;
};
std::optional<CampoTef> lerCampo(const QString& linha);

// The field number of a line; a line that does not fit the grammar throws
// Excecao.
int numeroDoCampo(const QString& linha);
// The field number, or -1 when the line does not fit the grammar.
int numeroDoCampoOu(const QString& linha);
// The value: up to `tamanho` characters after " = "; empty when the line
// does not fit the grammar.
QString valorDoCampo(const QString& linha, int tamanho);

// What a reply of one operation must carry, which of its values must equal
// the request's and how each value reads: one table per operation, applied
// by lerResposta. A field the table does not name is read as free text.
enum class Presenca {
    Sempre,       // every reply of the operation carries it
    SeAprovada,   // an approved reply (status "0" or "P1") carries it
    Opcional,
};
enum class Gramatica {
    Texto,            // any text
    Identificacao,    // 1 to 10 ASCII digits (the request number)
    Centavos,         // an amount in cents: 1 to 12 ASCII digits, nothing inside
    Status,           // 1 to 3 ASCII letters or digits
    ContagemOuTexto,  // ASCII digits up to `maximo`, or text that is no number (the reader's default); never signed
    Contagem,         // ASCII digits up to `maximo`
};
struct RegraCampoTef {
    int numero;
    Presenca presenca;
    bool igualAoPedido;   // the value, without the blanks around it, is the request's of the same field
    Gramatica gramatica;
    int maximo = 0;       // for the counts
};
struct ProtocoloTef {
    QString operacao;     // the header 000-000 of the reply
    QList<RegraCampoTef> campos;
};
// Payment (CRT), cancellation (CNC) and administrative function (ADM). The
// confirmations (CNF, NCN) have no reply of their own: the status file
// IntPos.STS is the client's acknowledgement, and only its presence counts.
const ProtocoloTef& protocoloCRT();
const ProtocoloTef& protocoloCNC();
const ProtocoloTef& protocoloADM();
// "0" or "P1".
bool statusAprovado(const QString& status);
// Whether `valor` reads by `regra`'s grammar.
bool valorNaGramatica(const RegraCampoTef& regra, const QString& valor);

// A whole reply read by the grammar, line by line, and by its operation's
// table. Blank lines (some clients end their files with one) are read
// through. What the reply cannot mean is collected in `falhas`: a line that
// does not fit, a field (number and sequence) given twice, a sequence other
// than 000 on a field that has one value (so a second status line 009-001),
// anything after the final 999-999, no final 999-999, a first line that is
// not the header 000-000, a header that is not the operation asked, a value
// outside its grammar, a field the table asks for and the reply leaves out,
// a value that is not the request's. A reply that leaves out a field that
// names the request, or names another, is foreign: `alheia` says so (and
// the reason is among `falhas`). A header "NCN" (the client refusing) is
// not a fault: `recusada` says so.
struct RespostaTef {
    QList<CampoTef> campos;   // in order, the header and the final line left out
    QString operacao;         // the header's value
    bool recusada = false;
    bool alheia = false;
    QStringList falhas;
};
// `pedido`: the request's values of the fields the table compares, by number.
RespostaTef lerResposta(const QStringList& linhas, const ProtocoloTef& protocolo, const QMap<int, QString>& pedido);
// The fields that carry several values, one per sequence (voucher lines).
bool campoDeVariasLinhas(int numero);
QString semBrancos(QString texto);
QString semAspas(QString texto);
// A whole number, or `padrao` when the text is not one.
int inteiroOu(const QString& texto, int padrao);

// An amount in cents as a response carries it: the value, without the
// blanks around it, one to twelve ASCII digits. Nothing for any other text
// (empty, signed, with a separator or a blank inside, a NUL or a digit of
// another script).
std::optional<qint64> centavos(const QString& valor);
// A count read from a response (instalments, voucher lines): the text,
// trimmed, as ASCII digits no greater than `maximo`; `padrao` when it is no
// number at all (as the exchange reads it). Nothing for a signed number or
// one above `maximo`: a count the response cannot mean.
std::optional<int> contagem(const QString& texto, int padrao, int maximo);

// Replies nobody waits for. An approved reply (status "0" or "P1") of a
// payment (CRT), a cancellation (CNC) or an administrative function (ADM)
// that no wait took (another request's, seen while the till waits for its
// own; one left when the wait ran out or the till stopped) was never
// confirmed: the client holds it pending, a card charged that no tender
// holds, a card cancelled that its tender still counts or a top-up the till
// never recorded. It is never deleted, but set aside in the response
// folder as "NaoLida.N" until an NCN with its own values undoes it. Any other
// reply changed nothing and is deleted. Nothing else removes the response
// folder's IntPos.001 once a wait has given it up.
// False when the file could be neither set aside nor deleted (the client may
// still hold it); true when it is gone from `caminho`.
bool separarResposta(const QString& pastaResposta, const QString& caminho);
// The replies set aside, oldest first (local paths).
QStringList respostasSeparadas(const QString& pastaResposta);
// Whether the name is one of the set-aside replies.
bool nomeDeRespostaSeparada(const QString& nome);
// Removes the set-aside approvals of `operacao` ("CRT", "CNC") for the
// request `identificacao`: the ones a CNF or an NCN just handed to the client
// settles.
void retirarAprovacaoSeparada(const QString& pastaResposta, const QString& operacao, const QString& identificacao);
// The values an NCN of an approved reply carries, read from its lines
// (status 0 or P1 of a CRT, a CNC or an ADM; nothing for any other reply).
struct AprovacaoNaoLida {
    QString operacao;   // "CRT", "CNC" or "ADM" (an administrative function, a top-up among them)
    QString identificacao, rede, tipo, nsu, finalizacao;
    std::optional<qint64> centavos;
};
std::optional<AprovacaoNaoLida> aprovacaoNaoLida(const QStringList& linhas);
// The NCN lines of a card's values (an empty value leaves its line out).
QStringList linhasNcn(const QString& identificacao, const QString& rede, const QString& nsu,
                      const QString& finalizacao, const QString& tipo);

// Whether the request file at `caminho` is a confirmation (CNF) the client
// has not taken yet. It finishes a transaction the till already counts (a
// card in a tender, a recorded top-up): the client, back, takes it before
// anything else, so it is never cleared from the request folder; a request
// cleared in its place would have the client undo that transaction.
bool confirmacaoNaoTomada(const QString& caminho);

inline const QString MENSAGEM_REQUISICAO_PENDENTE =
    QStringLiteral("Existe uma requisição TEF pendente. Verifique o módulo TEF.");
inline const QString MENSAGEM_MODULO_INATIVO = QStringLiteral("Módulo TEF não está ativo!");

}  // namespace tef

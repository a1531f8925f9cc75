#pragma once
// The receipt printer at the counter and the steps every non-fiscal receipt
// takes to reach it (the printer-model ladder).
//
// The model text (Principal.modeloImpressora, upper case, compared whole and
// case-sensitively) chooses one of five ways:
//   "DARUMA"             the Daruma library, Daruma tags;
//   "EPSON"              the Epson library, Epson tags;
//   "BEMATECH"           the MP2032 library, plain text centred on 48 columns;
//   "ELGINI9", "SPOOLER" our receipt-printer component and its tag language;
//   empty                Texto.txt in the current folder, handed to the print
//                        command (print.sh of the installation folder by
//                        default).
// Any other text prints nothing. A receipt runs: drawer (where it says so),
// port opening, one printing step, port closing.

#include "platform/Excecao.h"
#include "platform/money/Currency.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct TConfiguracoesPrincipal;
struct TTurno;
class TPdvPosPrinter;

// The issuer's document as the receipts show it: exactly 14 characters as a
// CNPJ (nn.nnn.nnn/nnnn-nn); any other length as a CPF (nnn.nnn.nnn-nn), the
// characters beyond the eleventh left out and a shorter text giving shorter
// pieces.
QString mascararDocumentoEmitente(const QString& documento);

// ESC m: the partial cut that ends a text-file receipt.
inline const QString CORTE_TEXTO = QStringLiteral("\x1bm");

// The new Texto.txt could be created but not written whole: the previous one
// stays, the receipt is lost. (Texto.txt missing, or no new one that can be
// created beside it, raises a plain Excecao.)
class ErroEscritaTexto : public Excecao {
public:
    using Excecao::Excecao;
};

// --- the A4 pieces of a later version ------------------------------------------------

// What is printed on A4 paper or previewed on screen. Until a later version
// installs one, each operation tells the operator it is not available
// ("... não disponível nesta versão.", caption "Aviso") and returns.
struct TDadosReciboA4 {
    QString codigoCliente;
    QString nomeCliente;      // razão social, or the name when it is empty
    QString numeroRecibo;     // empty when there is none
    QString dataEmissao;      // dd/mm/yyyy
    QString total;            // "0.00"
    QString formaPagamento;   // "Forma de pagamento: " and the amounts
    QString extenso;          // the total in words; empty when too large
    QString numeroLancamento;
    QString statusLancamento;
};

// What the sale screen holds for the order report of a stored sale; the
// report reads the rest (the customer's address, the items, the settings).
struct TParcelaRelatorioPedido {
    QString documento;        // "<launch>-<n>/<N>"
    QString vencimento;       // dd/mm/yyyy
    Currency valor;
};
struct TDadosRelatorioPedido {
    QString numeroDaNota;
    QString codigoCliente;    // the recipient's person code
    QString statusLancamento = QStringLiteral("F");   // the launch's; this program stores a sale "F"
    QString nomeCliente;
    QString codigoVendedor;
    QString nomeVendedor;
    QString nomeOperador;
    QTime hora;               // the machine's time
    QString placa;            // plate or serial of the first loaded pre-sale; empty: none
    Currency dinheiro, credito, cheque, cartao, transferencia, troco;
    QString tipoCobranca;     // the store-credit tender's collection; empty when it has no value
    QList<TParcelaRelatorioPedido> parcelas;   // of the store-credit tender
    QString observacao;       // loyalty message, pre-sale and recipient notes
    int quantidadeItens = 0;
    QString somaQuantidades;  // the items' quantities added up, "0.00"
};

class IComprovantesA4 {
public:
    virtual ~IComprovantesA4() = default;
    // On-screen preview of a receipt text, cut into lines of 48 characters.
    virtual void visualizarComprovanteTEF(const QString& texto);
    // The A4 receipt of a payment (documents query run by the report).
    virtual void imprimirReciboA4(const TDadosReciboA4& dados);
    // The A4 or half-page report of a stored order.
    virtual void imprimirRelatorioPedido(const TDadosRelatorioPedido& dados);
};

// Installs the A4 pieces (not owned; nullptr brings back "not available").
// Returns the ones installed before.
IComprovantesA4* definirComprovantesA4(IComprovantesA4* comprovantes);
IComprovantesA4& comprovantesA4();

// --- the ladder ------------------------------------------------------------------------

class TImpressaoComprovantes {
public:
    // The settings of the shift and the component; all must outlive this object.
    TImpressaoComprovantes(const TConfiguracoesPrincipal& principal, const TTurno& turno, TPdvPosPrinter& impressora);

    const TConfiguracoesPrincipal& principal;
    const TTurno& turno;
    TPdvPosPrinter& impressora;

    // Replaceable pieces (tests): the machine's clock, the waits, the
    // operator's name look-up (default: Pessoa on DModulo's connection), the
    // folder of Texto.txt (empty: the current folder), the print commands
    // (empty: print.sh / printsenha.sh of the installation folder) and the
    // starter of a command (default: a detached process, not awaited, run in
    // the folder of Texto.txt with the path of Texto.txt as its one argument).
    std::function<QDateTime()> agora;
    std::function<void(int ms)> dormir;
    std::function<QString(const QString& codigo)> nomePessoa;
    QString pastaTexto;
    QString comandoImpressao;
    QString comandoSenha;
    std::function<bool(const QString& programa, const QStringList& argumentos, const QString& pasta)> iniciarComando;
    // How long a new Texto.txt waits for the print command this program
    // started last (by the default starter) to end: it runs on its own and
    // may read the file later; replaced under it, it would print the new
    // receipt in place of its own. Past the wait the new receipt is refused.
    int esperaComandoAnteriorMs = 10000;

    const QString& modelo() const;

    // ---- headers ----
    // The 48-column header of the model, in its tag language, ending in a
    // separator. "BEMATECH" prints the company name in bold at once; with the
    // empty model the name is the first line, centred on 48. "SPOOLER" takes
    // the "ELGINI9" header; any other model gets an empty one.
    QString montarCabecalhoComprovante();
    // Five plain lines, each followed by LF, for every model.
    QString montarCabecalho40Colunas() const;
    // "DARUMA" only: true when the printer is ready; otherwise tells the
    // operator (caption "Impressora Daruma") and answers false. Other models:
    // false, nothing called.
    bool verificarStatusImpressoraDaruma();

    // ---- shared lines ----
    QString linhaDataHora() const;    // "dd/MM/yyyy hh:mm:ss", machine clock
    QString nomeOperador() const;
    QString linhaOperador() const;    // "Usuario: " + code + "-" + name
    // The shop's street (its first 38 characters), number, district, city,
    // state and phone joined, in lines of 40 characters: the first two
    // always (the second may be empty), then as many as the text needs, so a
    // long district or city never cuts off the phone at its end.
    QStringList linhasDoEnderecoDaLoja() const;

    // ---- ladder steps ----
    bool requisitoCSC() const;        // tokenCSC not empty
    void abrirPorta(bool atendRequisito);
    void fecharPorta();
    void abrirGaveta();
    // Sends the Daruma text (ANSI) and answers the library's result; no message.
    // One part of a Bematech printout (FormataTX): its text, letter type
    // and bold flag.
    struct TParteBematech {
        QString texto;
        int tipoLetra = 2;
        int enfatizado = 0;
    };
    // Sends every part to the Bematech library in order; the answer is the
    // first failing part's (1 when all printed): a part lost in the middle
    // is not hidden by the parts that print after it.
    static int imprimirPartesBematech(const QList<TParteBematech>& partes);
    int imprimirDaruma(const QString& texto);
    // The box of a Daruma result (none for 1); `tituloInesperado` is the
    // caption of the "Retorno não esperado" box, and of every box when
    // `tituloEmTodas`.
    static void mostrarRetornoDaruma(int resultado,
                                     const QString& tituloInesperado = QStringLiteral("Impressora Daruma"),
                                     bool tituloEmTodas = false);
    // ImprimeTextoTag with the text; a result other than 1 is reported.
    bool imprimirEpson(const QString& texto);
    // FormataTX(text + CR, 2, 0, 0, 0, 0), its result reported, then the cut
    // (AcionaGuilhotina 1) whatever the result.
    bool imprimirBematech(const QString& texto);
    // The text becomes the component's whole buffer and is printed. The
    // component's exceptions go on to the caller.
    void imprimirComponente(const QString& texto);
    // The port opened, the text printed by the component and the port closed,
    // also when printing fails (the failure goes on to the caller).
    void imprimirComponenteNaPorta(const QString& texto);
    // Texto.txt replaced as a whole by the text and one CR LF
    // (Windows-1252), then the print command started. A missing Texto.txt or
    // a new one that cannot be created raise Excecao before anything is
    // printed; a failed write raises ErroEscritaTexto. On any failure, or a
    // stop on the way, the previous Texto.txt stays as it was.
    void imprimirArquivoTexto(const QString& texto, int esperaMs = 0);
    // The file half of the above. The message tells why in Portuguese (the
    // folder missing, no permission on it, a full disk or a file too large,
    // or a generic phrase), never the system's own text.
    void gravarTexto(const QString& texto);
    // Starts the command; throws Excecao when it is missing or cannot be
    // started (not executable), as any print failure.
    bool executarComando(const QString& comando);

    QString caminhoTexto() const;
    QString caminhoComandoImpressao() const;
    QString caminhoComandoSenha() const;
    // Whether the configured print command exists (the "Print.bat" test).
    bool comandoImpressaoExiste() const;
};

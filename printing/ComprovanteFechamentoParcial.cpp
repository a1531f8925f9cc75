/*
 * Closes a till's shift part-way through the day and prints its summary of sums, surviving a stop
 * between the two. The closing reads the sums, writes a small mark file naming the shift, stores
 * the closing, prints, and erases the mark once printing has returned without an exception. A mark
 * still there at a later login makes the pending routine check the shift's row, read the sums
 * again and print on that shift's behalf. Both paths share one class, which builds the same body
 * lines for each printer model and throws when the printer reports failure, so the mark outlives a
 * failed print.
 */
#include "printing/ComprovanteFechamentoParcial.h"

#include "core/Configuracoes.h"
#include "core/EscritaEmDuvida.h"
#include "core/Funcoes.h"
#include "devices/TextoNaBobina.h"
#include "platform/Excecao.h"
#include "platform/db/Conexao.h"
#include "platform/db/OperacaoUnica.h"
#include "platform/db/Query.h"
#include "platform/fs/Arquivos.h"
#include "platform/fs/Pastas.h"
#include "platform/text/Windows1252.h"
#include "platform/ui/Mensagem.h"
#include "devices/ImpressaoComprovantes.h"
#include "devices/InterfaceVendor.h"
#include "devices/uFuncoesECF.h"
#include "devices/vendor/BibliotecaVendor.h"

#include <QDate>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace {

// Line end of the Epson, component and Bematech texts; the Daruma text ends its lines with tags
// instead.
const QString LF = QStringLiteral("\n");
using vendor::TLinguagemTags;
const QString TITULO = QStringLiteral("FECHAMENTO PARCIAL DE CAIXA");
const QString VENDAS = QStringLiteral("TOTAL DAS VENDAS ---------");
// textosBematech compares each line with this constant to leave it uncentred, so the body has to
// use the constant itself.
const QString BAIXAS = QStringLiteral("TOTAL BAIXA CONTAS -------");
const QString RESULTADO = QStringLiteral("RESULTADO ---------------");
// As wide as the 48 columns the Bematech lines are centred on.
const QString TRACOS = QString(48, QLatin1Char('-'));

// The writer at closing and the reader at login both reach the mark through this name; renaming it
// would orphan a mark already on disk.
const QString NOME_MARCA = QStringLiteral("FechamentoParcialPorImprimir.txt");

// Pads to two digits without ever cutting: 3 gives "03", 12 stays "12" and 123 stays "123".
QString doisDigitos(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// The mark's content: the shift whose summary is owed.
QByteArray conteudoDaMarca(const TTurnoFechamento& t) {
    // The key names and the number or text kind of each value must match what turnoDaMarca reads,
    // or a valid mark is taken for a damaged one and erased. The date is kept as text in
    // dd/MM/yyyy.
    return QJsonDocument(QJsonObject{{QStringLiteral("caixa"), t.caixa},
                                     {QStringLiteral("data"), t.dataServidor},
                                     {QStringLiteral("turno"), t.turno},
                                     {QStringLiteral("operador"), t.operador}})
        .toJson(QJsonDocument::Compact);
}

// The shift a mark names; none when it names none whole.
std::optional<TTurnoFechamento> turnoDaMarca(const QByteArray& conteudo) {
    // Content that is not a JSON object gives an empty object here, so an empty or cut-off file
    // fails the checks below instead of raising an error.
    const QJsonObject o = QJsonDocument::fromJson(conteudo).object();
    const auto inteiro = [&o](const char* nome) -> std::optional<int> {
        const QJsonValue v = o.value(QLatin1String(nome));
        // Accepts whole numbers from 1 up. For 2.5 the integer reading differs from 2.5 and the
        // value is refused; 0, negatives, text and a missing key are refused too.
        if (!v.isDouble() || v.toDouble() != double(v.toInt()) || v.toInt() <= 0) return std::nullopt;
        return v.toInt();
    };
    const std::optional<int> caixa = inteiro("caixa"), turno = inteiro("turno"), operador = inteiro("operador");
    const QString data = o.value(QStringLiteral("data")).toString();
    // Checking the date here lets turnoFechadoNaLinha parse it with the same format without
    // testing it again.
    if (!caixa || !turno || !operador || !QDate::fromString(data, QStringLiteral("dd/MM/yyyy")).isValid())
        return std::nullopt;
    TTurnoFechamento t;
    t.caixa = *caixa;
    t.turno = *turno;
    t.operador = *operador;
    t.dataServidor = data;
    return t;
}

// Whether this till's row of the shift is closed, the mark read in any case
// and with trailing blanks as the login reads it.
bool turnoFechadoNaLinha(db::Conexao& conexao, const TTurnoFechamento& t) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select COUNT(*) From AbreCupom Where cd_Caixa = :CAIXA and dtCaixa = :DATA and "
                            "cdPessoa = :OPERADOR and cdTurno = :TURNO and UPPER(RTRIM(dsStatus)) = 'F'"));
    q.param(QStringLiteral("CAIXA"), t.caixa);
    // Bound as a date and not as text, so the comparison does not hang on the date format of the
    // database session.
    q.param(QStringLiteral("DATA"), QDate::fromString(t.dataServidor, QStringLiteral("dd/MM/yyyy")));
    q.param(QStringLiteral("OPERADOR"), t.operador);
    q.param(QStringLiteral("TURNO"), t.turno);
    q.open();
    // COUNT gives one row even when nothing matches, so the answer lies in the number: 0 means the
    // shift is still open or has no such row.
    return !q.eof() && q.campo(0).asInteger() > 0;
}

// The printing on behalf of the shift `t`: the login's settings and pieces,
// with that shift's operator, date and shift on the printout; the login's
// own are left as they are.
struct ImpressaoDoTurno {
    // Works on copies of the settings and the shift data, then overwrites operator, date and shift
    // with those of `t`. The clock, folder, commands and other hooks are taken over one by one: a
    // hook added to TImpressaoComprovantes must be copied here as well, or a pending summary runs
    // with its default.
    ImpressaoDoTurno(const TImpressaoComprovantes& de, const TTurnoFechamento& t)
        : principal(de.principal), turno(de.turno), imp(principal, turno, de.impressora) {
        turno.codigoOperador = QString::number(t.operador);
        turno.dataServidor = t.dataServidor;
        principal.vTurno = QString::number(t.turno);
        imp.agora = de.agora;
        imp.dormir = de.dormir;
        imp.nomePessoa = de.nomePessoa;
        imp.pastaTexto = de.pastaTexto;
        imp.comandoImpressao = de.comandoImpressao;
        imp.comandoSenha = de.comandoSenha;
        imp.iniciarComando = de.iniciarComando;
        imp.esperaComandoAnteriorMs = de.esperaComandoAnteriorMs;
    }
    // `principal` and `turno` must stay declared before `imp`: members are built in declaration
    // order, and the constructor of `imp` is handed both.
    TConfiguracoesPrincipal principal;
    TTurno turno;
    TImpressaoComprovantes imp;
};

// Used in error handlers and after printing, where an exception from closing the port would hide
// the first failure or skip the steps that follow, such as erasing the mark.
void fecharPortaEmSilencio(TImpressaoComprovantes& imp) {
    try {
        imp.fecharPorta();
    } catch (const std::exception&) {
    }
}

void aviso(const QString& texto) {
    ui::mostrar({texto, QStringLiteral("Aviso"), ui::Icone::Aviso, ui::Botoes::Ok, ui::Resposta::Ok});
}

// Text that is not a number counts as 0, so an empty code with 3 digits gives "000". "12" with 4
// digits gives "0012"; a longer number is kept whole.
QString numeroComZeros(const QString& texto, int digitos) {
    bool ok = false;
    const qlonglong n = texto.trimmed().toLongLong(&ok);
    return QStringLiteral("%1").arg(ok ? n : 0, digitos, 10, QLatin1Char('0'));
}

}  // namespace

// The label fills 21 columns and the amount starts on the 22nd: "Dinheiro:" gets 12 blanks and
// "Deposito Bancario:", the longest label used, gets 3. A label over 21 characters would not be
// cut and would push its amount to the right.
QString TComprovanteFechamentoParcial::linhaValor(const QString& rotulo, Currency valor) {
    return rotulo.leftJustified(21, QLatin1Char(' ')) + valor.formatar(2);
}

// Fits 48 columns: 10 for "OPERADOR: ", at most 27 for code, dash and name together, 9 for "
// TURNO: " and 2 for the shift. The code is padded to 3 digits for Daruma and 4 for the others, so
// operator 7 leaves 23 or 22 characters for the name. A short name is not padded, and the shift
// then moves left.
QString TComprovanteFechamentoParcial::linhaOperador(bool daruma) const {
    const QString codigo = numeroComZeros(imp_.turno.codigoOperador, daruma ? 3 : 4);
    return QStringLiteral("OPERADOR: ") + textoComoImpresso(codigo + QLatin1Char('-') + imp_.nomeOperador()).left(27) +
           QStringLiteral("  TURNO: ") + numeroComZeros(imp_.principal.vTurno, 2);
}

// The date is the shift's but the time is the moment of printing, so a summary printed at a later
// login shows that login's hour.
QString TComprovanteFechamentoParcial::linhaCaixa() const {
    return QStringLiteral("Caixa: ") + imp_.principal.numeroDoCaixaECF + QStringLiteral(" Data: ") +
           imp_.turno.dataServidor + QStringLiteral(" Hora: ") + imp_.agora().toString(QStringLiteral("hh:mm:ss"));
}

// The one source of the body for every model: 19 lines, or 25 when the shift has account payments.
// Cheques at sight and post-dated share one line. textoDaruma recognises the end of a group by the
// labels "Sangria:" and "Deposito Bancario:", so each group has to keep ending with one of them.
QStringList TComprovanteFechamentoParcial::linhasCorpo(const TSomasFechamento& s, bool daruma) const {
    QStringList l;
    l << linhaValor(QStringLiteral("Abertura:"), s.abertura) << linhaValor(QStringLiteral("Suprimento:"), s.suprimento)
      << linhaValor(QStringLiteral("Sangria:"), s.sangriaDinheiro);
    l << VENDAS << linhaValor(QStringLiteral("Dinheiro:"), s.vendaDinheiro)
      << linhaValor(QStringLiteral("Cheque:"), s.vendaChequeVista + s.vendaChequePrazo)
      << linhaValor(QStringLiteral("Cartao:"), s.vendaCartao) << linhaValor(QStringLiteral("A prazo:"), s.vendaPrazo)
      << linhaValor(QStringLiteral("Credito:"), s.vendaCredito)
      << linhaValor(QStringLiteral("Deposito Bancario:"), s.vendaDeposito);
    if (s.temBaixa)
        l << BAIXAS << linhaValor(QStringLiteral("Dinheiro:"), s.baixaDinheiro)
          << linhaValor(QStringLiteral("Cheque:"), s.baixaChequeVista + s.baixaChequePrazo)
          << linhaValor(QStringLiteral("Cartao:"), s.baixaCartao) << linhaValor(QStringLiteral("Credito:"), s.baixaCredito)
          << linhaValor(QStringLiteral("Deposito Bancario:"), s.baixaDeposito);
    l << RESULTADO << linhaValor(QStringLiteral("Dinheiro:"), s.dinheiro())
      << linhaValor(QStringLiteral("Cheque:"), s.cheque()) << linhaValor(QStringLiteral("Cartao:"), s.cartao())
      << linhaValor(QStringLiteral("A prazo:"), s.aPrazo()) << linhaValor(QStringLiteral("Credito:"), s.credito())
      << linhaValor(QStringLiteral("Deposito Bancario:"), s.deposito());
    l << TRACOS << linhaOperador(daruma);
    return l;
}

QString TComprovanteFechamentoParcial::textoDaruma(const TSomasFechamento& s) {
    // The title and till line carry real tags and stay outside textoLiteral; just the body lines
    // are made literal, one at a time, so that the line-end tags added after them still work.
    QString t = imp_.montarCabecalhoComprovante() + QStringLiteral("<l></l>") + QStringLiteral("<b><ce>") + TITULO +
                QStringLiteral("</ce></b><sl>02</sl>") + QStringLiteral("<b><ce>") + linhaCaixa() +
                QStringLiteral("</ce></b><sl>2</sl>");
    for (const QString& linha : linhasCorpo(s, true)) {
        // The last line of each group leaves a blank line after it.
        const bool fimDeGrupo =
            linha.startsWith(QLatin1String("Sangria:")) || linha.startsWith(QLatin1String("Deposito Bancario:"));
        // The operator's name among them goes as written, never read as the
        // library's tags.
        t += vendor::textoLiteral(linha, TLinguagemTags::Daruma) +
             (fimDeGrupo ? QStringLiteral("<l><l>") : QStringLiteral("<l></l>"));
    }
    return t + QStringLiteral("<sl>4</sl><gui></gui><g></g>");
}

QString TComprovanteFechamentoParcial::textoEpson(const TSomasFechamento& s) {
    QString t = imp_.montarCabecalhoComprovante() + LF + QStringLiteral("<b><ce>") + TITULO +
                QStringLiteral("</ce></b>") + LF + LF + QStringLiteral("<b><ce>") + linhaCaixa() +
                QStringLiteral("</ce></b>") + LF + LF;
    for (const QString& linha : linhasCorpo(s, false)) t += vendor::textoLiteral(linha, TLinguagemTags::Epson) + LF;
    return t + QStringLiteral("<gui></gui><g></g>");
}

QString TComprovanteFechamentoParcial::textoComponente(const TSomasFechamento& s) {
    QString t = imp_.montarCabecalhoComprovante() + LF + QStringLiteral("<n><ce>") + TITULO +
                QStringLiteral("</ce></n>") + LF + LF + QStringLiteral("<n><ce>") + linhaCaixa() +
                QStringLiteral("</ce></n>") + LF + LF;
    // Literal line by line, before the line end is added and apart from the closing tags, which
    // must still be read as tags.
    for (const QString& linha : linhasCorpo(s, false)) t += vendor::textoLiteral(linha, TLinguagemTags::Componente) + LF;
    return t + QString(4, QLatin1Char('\n')) + QStringLiteral("</corte_parcial></zera>");
}

// Returns header, title, till line and body in that order; imprimir picks out the title and the
// till line by their positions 1 and 2, so a piece inserted here shifts that choice.
QStringList TComprovanteFechamentoParcial::textosBematech(const TSomasFechamento& s) {
    QString corpo;
    for (const QString& linha : linhasCorpo(s, false))
        corpo += (linha == BAIXAS ? linha : centralizarTexto(48, linha)) + LF;
    return {imp_.montarCabecalhoComprovante() + LF + LF, centralizarTexto(48, TITULO) + LF + LF,
            centralizarTexto(48, linhaCaixa()) + LF + LF, corpo};
}

// Must list the same models as the branches of imprimir. A model missing here would get no mark
// and lose its pending summary; one listed here without a branch would print nothing, raise
// nothing and have its mark erased as if printed.
bool TComprovanteFechamentoParcial::modeloImprime(const QString& m) {
    return m == QLatin1String("DARUMA") || m == QLatin1String("EPSON") || m == QLatin1String("BEMATECH") ||
           m == QLatin1String("ELGINI9");
}

// Returning normally means "printed" to both callers, which then erase the mark; every failure
// therefore has to leave as an exception.
void TComprovanteFechamentoParcial::imprimir(const TSomasFechamento& s) {
    // A library that answers it did not print tells why in its own box; the
    // summary is then not printed, and that goes on to the caller (which
    // keeps it owed), as the component's failures do.
    const auto naoImprimiu = [](const QString& funcao) {
        throw Excecao(QStringLiteral("A impressora não imprimiu o resumo (%1).").arg(funcao));
    };
    const QString& m = imp_.modelo();
    if (m == QLatin1String("DARUMA")) {
        const int r = imp_.imprimirDaruma(textoDaruma(s));
        TImpressaoComprovantes::mostrarRetornoDaruma(r, QStringLiteral("Daruma DLL Framework"), true);
        // Any answer but 1 counts as not printed; the library's own message has been shown by
        // then.
        if (r != 1) naoImprimiu(QStringLiteral("iImprimirTexto_DUAL_DarumaFramework"));
    } else if (m == QLatin1String("EPSON")) {
        if (!imp_.imprimirEpson(textoEpson(s))) naoImprimiu(QStringLiteral("ImprimeTextoTag"));
    } else if (m == QLatin1String("BEMATECH")) {
        const QStringList textos = textosBematech(s);
        TInterfaceBematech& bematech = interfaceBematech();
        // Every part counts, the header's name too: the first one that
        // fails is the answer.
        QList<TImpressaoComprovantes::TParteBematech> partes;
        // Positions 1 and 2, the title and the till line, get a different last value from the
        // header and the body.
        for (int i = 0; i < textos.size(); ++i) partes.append({textos[i], 2, (i == 1 || i == 2) ? 1 : 0});
        const int r = imp_.imprimirPartesBematech(partes);
        const bool impresso = verificarRetornoImpressora(r, m, QStringLiteral("ImprimeTextoTag"), true);
        // The cut is tried even when the text failed, and its own failure is reported without
        // making the summary count as unprinted. The exception waits until after it, and the
        // drawer opens just for a printed summary.
        verificarRetornoImpressora(bematech.AcionaGuilhotina(1), m, QStringLiteral("acionaGuilhotina"), true);
        if (!impresso) naoImprimiu(QStringLiteral("FormataTX"));
        imp_.abrirGaveta();
    } else if (m == QLatin1String("ELGINI9")) {
        imp_.imprimirComponente(textoComponente(s));
        imp_.abrirGaveta();
    }
}

QString mensagemFechamentoEmDuvida(const TTurnoFechamento& turno) {
    // The first arg fills %1 with the till on two digits, the second fills both places of %2: till
    // 3 and shift 2 read "caixa 03 (turno 2)" and again "turno 2" further on.
    return QStringLiteral("Não foi possível confirmar se o fechamento parcial do caixa %1 (turno %2) foi gravado: a "
                          "conexão com o banco de dados caiu antes da resposta. O resumo não foi impresso. O programa "
                          "será encerrado; no próximo acesso, se o turno %2 tiver sido fechado, o resumo é "
                          "impresso, o caixa começa o turno seguinte e oferece a abertura.")
        .arg(QStringLiteral("%1").arg(turno.caixa, 2, 10, QLatin1Char('0')))
        .arg(turno.turno);
}

// Writing and reading must be given the same folder; an empty one stands for the current folder in
// both cases.
QString arquivoFechamentoPorImprimir(const QString& pasta) {
    // Beside the sale's mark, in the program's folder.
    return acharArquivo(pasta.isEmpty() ? pastaAtual() : pasta, NOME_MARCA);
}

// The order is fixed: finish the pending cash operation, send again, read the sums, write the
// mark, close, print, erase the mark. The early returns before the closing leave the shift open
// and do not call `encerrar`, so the operator can correct and try again.
void executarFechamentoParcial(db::Conexao& conexao, TImpressaoComprovantes& imp, const TTurnoFechamento& turno,
                               const TPassosFechamento& passos) {
    // The summary counts the shift's cash operations: none the operator is
    // about to type again may be left out of it.
    if (passos.terminarOperacaoDeCaixa && !passos.terminarOperacaoDeCaixa()) {
        aviso(QStringLiteral("O caixa não foi fechado parcialmente: faça antes o lançamento de caixa que ficou "
                             "pendente e feche de novo."));
        return;
    }
    if (!imp.turno.tokenCSC.isEmpty() && passos.reenviarNFCe) passos.reenviarNFCe();
    // Read before the closing and outside the try: a failure here goes to the caller with neither
    // mark nor closing written.
    const TSomasFechamento somas = lerSomasFechamento(conexao, turno);
    // The summary is owed from the COMMIT on: its mark goes first, so that a
    // stop before it is printed leaves it to the next login.
    const TArquivoEmDuvida marca(arquivoFechamentoPorImprimir(passos.pastaDaMarca));
    try {
        // A model without a summary gets no mark, as nothing would be owed.
        if (TComprovanteFechamentoParcial::modeloImprime(imp.modelo())) marca.gravar(conteudoDaMarca(turno));
    } catch (const std::exception& e) {
        aviso(QStringLiteral("O caixa não foi fechado parcialmente: o resumo do fechamento não pôde ser guardado "
                             "antes da gravação (%1). Nada foi gravado; corrija e feche de novo.")
                  .arg(mensagemDe(e)));
        return;
    }
    // Decides what a failure means below: while false the shift was not closed and the mark goes,
    // once true the mark is kept for the next login.
    bool fechado = false;
    try {
        // The same operation object goes to the closing and, after a lost answer, to the query,
        // which is how the query can find this very write.
        db::Operacao operacao = db::novaOperacao(QStringLiteral("FECHAMENTO PARCIAL"), turno.caixa,
                                                 QStringLiteral("turno %1").arg(turno.turno));
        try {
            fecharTurnoAbreCupom(conexao, turno, operacao);
        } catch (const ErroCommitEmDuvida&) {
            // The answer went with the connection: the key tells whether the
            // shift was closed. Closed: the summary is printed as usual.
            const db::SituacaoOperacao s = consultarEscrita(conexao, operacao, db::prazoDaConsulta(conexao));
            if (s == db::SituacaoOperacao::EmDuvida) {
                // The mark stays: the next login prints the summary if the
                // shift turns out closed.
                fecharPortaEmSilencio(imp);
                aviso(mensagemFechamentoEmDuvida(turno));
                if (passos.encerrar) passos.encerrar();
                return;
            }
            // Known not stored: `fechado` is still false, so the handler below erases the mark and
            // reports the closing as failed. The remaining answer, stored, falls through to the
            // printing.
            if (s == db::SituacaoOperacao::NaoGravada) throw;
        }
        fechado = true;
        imp.abrirPorta(imp.requisitoCSC());
        TComprovanteFechamentoParcial(imp).imprimir(somas);
        // Last on purpose: a stop during printing leaves the mark, at the price of a possible
        // second copy, rather than losing the summary.
        marca.apagar();
    } catch (const std::exception& e) {
        fecharPortaEmSilencio(imp);
        if (fechado) {
            aviso(QStringLiteral("O caixa foi fechado parcialmente, mas o resumo não foi impresso. Motivo: ") +
                  mensagemDe(e) + QStringLiteral(" O resumo será impresso no próximo acesso deste caixa."));
        } else {
            marca.apagar();
            aviso(QStringLiteral("Ocorreu um problma ao fechar parcialmente o caixa!"));
        }
    }
    fecharPortaEmSilencio(imp);
    // Reached after success and after a failed closing or print alike.
    if (passos.encerrar) passos.encerrar();
}

void imprimirFechamentoPendente(db::Conexao& conexao, TImpressaoComprovantes& imp, int caixa, const QString& pasta) {
    const TArquivoEmDuvida marca(arquivoFechamentoPorImprimir(pasta));
    std::optional<QByteArray> conteudo;
    try {
        conteudo = marca.ler();
    } catch (const std::exception& e) {
        // The mark is left where it is, so the next login tries to read it again.
        aviso(QStringLiteral("O resumo de um fechamento parcial pode não ter sido impresso: %1.").arg(mensagemDe(e)));
        return;
    }
    if (!conteudo) return;
    const std::optional<TTurnoFechamento> turno = turnoDaMarca(*conteudo);
    if (!turno) {
        aviso(QStringLiteral("O arquivo %1 não indica o turno do fechamento parcial cujo resumo não foi impresso; "
                             "ele foi apagado. Confira o último fechamento parcial deste caixa.")
                  .arg(QFileInfo(marca.caminho()).fileName()));
        // Erased because it can never be matched to a shift; kept, it would bring the same notice
        // at every login.
        marca.apagar();
        return;
    }
    // The mark of another till stays untouched for a login of that till.
    if (turno->caixa != caixa) return;
    const QString qual = QStringLiteral("do caixa %1 (turno %2 de %3)")
                             .arg(doisDigitos(turno->caixa))
                             .arg(turno->turno)
                             .arg(turno->dataServidor);
    try {
        // The model is tested first, so a printer without summaries causes no query. The mark
        // alone proves nothing, since it is written before the closing: the row decides.
        if (!TComprovanteFechamentoParcial::modeloImprime(imp.modelo()) || !turnoFechadoNaLinha(conexao, *turno)) {
            // The closing was not stored, or this printer prints no
            // summary: there is none to owe.
            marca.apagar();
            return;
        }
        // The sums first: a failure of the database prints nothing.
        const TSomasFechamento somas = lerSomasFechamento(conexao, *turno);
        // The login's own data may already be those of another shift, so the printout takes
        // operator, date and shift from the mark.
        ImpressaoDoTurno doTurno(imp, *turno);
        doTurno.imp.abrirPorta(doTurno.imp.requisitoCSC());
        TComprovanteFechamentoParcial(doTurno.imp).imprimir(somas);
        // Silent so that a port failing to close after a good print cannot keep the mark and cause
        // a second copy.
        fecharPortaEmSilencio(imp);
        marca.apagar();
    } catch (const std::exception& e) {
        fecharPortaEmSilencio(imp);
        // Both texts go in through one arg call, so a percent sign followed by a digit inside the
        // error message is not taken for a placeholder.
        aviso(QStringLiteral("O resumo do fechamento parcial %1 ainda não foi impresso. Motivo: %2 Ele será impresso "
                             "no próximo acesso deste caixa.")
                  .arg(qual, mensagemDe(e)));
        return;
    }
    aviso(QStringLiteral("O resumo do fechamento parcial %1 não tinha sido impresso: ele foi impresso agora.")
              .arg(qual));
}

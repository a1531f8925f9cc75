/*
 * Drives the cash drawers and the Daruma fiscal printer, and rounds money on its decimal digits. A
 * model text picks the library call, and TContextoECF carries the state shared between calls: the
 * tax-rate list, the blocked flag, the connection and the callbacks. Closing the day asks
 * permission, checks the gross sale, marks the till in the database and then sends the Z
 * reduction. Cancelling a coupon reads its number first, because that number is the key of the
 * ReducaoZ_R4 look-up that decides between printer and launch, printer alone, or nothing.
 */
#include "devices/uFuncoesECF.h"

#include <QDate>
#include <QFile>
#include <charconv>
#include <cmath>

#include "core/ComparacaoCodigos.h"
#include "core/Configuracoes.h"
#include "core/Funcoes.h"
#include "core/TeclaEnter.h"
#include "platform/Excecao.h"
#include "platform/db/Conexao.h"
#include "platform/db/Query.h"
#include "platform/text/Windows1252.h"
#include "platform/ui/Mensagem.h"
#include "devices/InterfaceVendor.h"
#include "devices/PdvPosPrinter.h"

namespace {

// The fiscal model for which the routines below make no Daruma call; they compare against this
// text before reaching the library.
const QString ECFBEMATECH = QStringLiteral("ECFBEMATECH");

// A message box with the Enter-as-Tab handling off around it.
ui::Resposta mostrarSemTeclaEnter(const ui::Mensagem& m) {
    NaoProcessaMsg();
    const ui::Resposta r = ui::mostrar(m);
    ProcessaMsg();
    return r;
}

QByteArray ansi(const QString& texto) { return toWindows1252(texto); }

// The drawer pulse written to the Epson printer reached as a file.
void gravarGavetaEpson(const QString& caminho) {
    // Truncate drops what a regular file held before, so it ends up with one pulse however often
    // the drawer is opened.
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Excecao(QStringLiteral("Não foi possível abrir ") + caminho + QStringLiteral(": ") +
                      arquivo.errorString());
    // Five command bytes plus CR and LF, seven in all; the write below must report the same count.
    const QByteArray pulso = QByteArray::fromHex("1B70000A64") + "\r\n";
    // QFile buffers its writes, so the flush brings a device error out here, where it can still be
    // thrown; left to the destructor it would go unnoticed.
    if (arquivo.write(pulso) != pulso.size() || !arquivo.flush())
        throw Excecao(QStringLiteral("Não foi possível gravar em ") + caminho + QStringLiteral(": ") +
                      arquivo.errorString());
}

// Reports trouble only by exception, which acionarGaveta catches. A model with no branch falls
// through without one, so the caller counts it as success.
void executarGaveta(const QString& modelo, const TTurno& turno, TPdvPosPrinter& impressora) {
    if (modelo == QLatin1String("ECFDARUMA")) {
        interfaceDaruma().eAbrirGaveta_ECF_Daruma();
    } else if (modelo == QLatin1String("DARUMA")) {
        interfaceDaruma().iImprimirTexto_DUAL_DarumaFramework("<g></g>", 0);
    } else if (modelo == QLatin1String("EPSON")) {
        if (!turno.caminhoImpressoraEpson.isEmpty())
            gravarGavetaEpson(turno.caminhoImpressoraEpson);
        else
            interfaceEpson().ImprimeTextoTag("<g></g>");
    } else if (modelo == QLatin1String("BEMATECH")) {
        // The fourth byte is zero, so the length goes along with the bytes: read as a C string the
        // command would end after three of its ten bytes.
        const QByteArray comando = QByteArray::fromHex("1DF920001B74081B768C");
        interfaceBematech().ComandoTX(comando, static_cast<int>(comando.size()));
    } else if (modelo == QLatin1String("ELGINI9") || modelo == QLatin1String("SPOOLER")) {
        impressora.AbrirGaveta(1);
    }
    // "ECFBEMATECH" and any other model: no drawer.
}

// The decimal digits of |valor| with 15 significant digits and where the
// decimal point falls: digitos "2675", inteiros 1 is 2.675.
struct TextoDecimal {
    // Never empty and without a sign; trailing zeros are cut, but one digit stays.
    QByteArray digitos;
    // Zero or negative for values below 0.1: 0.05 has digits "5" and inteiros -1.
    int inteiros = 0;
};

// Fourteen decimals in scientific form make 15 significant digits, enough to bring back the
// decimal that was typed. The double nearest 2.675 lies slightly below it, yet prints as
// 2.67500000000000e+00 and gives "2675", so the rounding sees a true 5.
TextoDecimal textoDecimal(double valor) {
    TextoDecimal t;
    if (valor == 0) {
        t.digitos = "0";
        t.inteiros = 1;
        return t;
    }
    // The longest text, with a three-digit negative exponent, takes 21 characters; fabs leaves the
    // sign for the caller to put back.
    char buffer[64];
    const auto fim = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(valor), std::chars_format::scientific, 14).ptr;
    const std::string s(buffer, fim);   // "d.dddddddddddddde+XX"
    const auto e = s.find('e');
    QByteArray mantissa = QByteArray::fromStdString(s.substr(0, e));
    // Scientific form has exactly one digit before the point, so the point is at index 1.
    mantissa.remove(1, 1);
    while (mantissa.size() > 1 && mantissa.endsWith('0')) mantissa.chop(1);
    t.digitos = mantissa;
    // The exponent counts places after the first digit, hence the added one: 123.4 is 1.234e+02
    // and has 3 integer digits.
    t.inteiros = std::stoi(s.substr(e + 1)) + 1;
    return t;
}

// Adds one to a string of decimal digits (the result may grow by one digit).
void somarUm(QByteArray& digitos) {
    // Carries from the right: "1299" becomes "1300". When all digits are 9 the loop runs out and
    // the leading 1 is added, so "999" becomes "1000".
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        if (digitos[i] != '9') {
            ++digitos[i];
            return;
        }
        digitos[i] = '0';
    }
    digitos.prepend('1');
}

// The answer and `valor` are separate: text that is no integer stores 0, while "-3" stores -3 and
// still answers false. Callers reading the till number ignore the answer and go on with what was
// stored.
bool ehNumeroPositivo(const QString& texto, int* valor = nullptr) {
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    if (valor) *valor = ok ? n : 0;
    return ok && n > 0;
}

// Tries up to four times until the first six characters read as a number above zero, then joins
// the till number to them.
QString numeroCupom(const TContextoECF& ctx, const QString& modelo, const QByteArray& indice) {
    QByteArray buffer;
    for (int tentativa = 1; tentativa <= 4; ++tentativa) {
        // Blanks are put back before each attempt, so a call that writes nothing cannot pass off
        // the text of the previous one as an answer.
        buffer = QByteArray(6, ' ');
        if (modelo == ECFBEMATECH)
            verificarRetornoImpressora(0, modelo, QStringLiteral("Bematech_FI_NumeroCupom"), false);
        else
            interfaceDaruma().rRetornarInformacao_ECF_Daruma(indice, buffer);
        if (ehNumeroPositivo(fromWindows1252(buffer.left(6)))) break;
        // The fourth failure shows the box and leaves at once; the one-second pause comes only
        // after the first three.
        if (tentativa == 4) {
            mostrarSemTeclaEnter({QStringLiteral("Ocorreu um erro ao tentar pegar o número deste cupom fiscal, "
                                                 "contact com a Quorvel inforática!"),
                                  QStringLiteral("Atenção"), ui::Icone::Aviso, ui::Botoes::Ok, ui::Resposta::Ok});
            break;
        }
        if (ctx.dormir) ctx.dormir(1000);
    }
    int caixa = 0;
    ehNumeroPositivo(ctx.principal.numeroDoCaixaECF, &caixa);
    // Coupon 001234 at till 7 gives "00123407". The coupon has to stay in front at six digits,
    // because consultarCancelamentoReducaoZ takes it back with left(6).
    return fromWindows1252(buffer.left(6)).trimmed() + QStringLiteral("%1").arg(caixa, 2, 10, QLatin1Char('0'));
}

}  // namespace

bool acionarGaveta(const QString& modelo, const TConfiguracoesPrincipal& principal, const TTurno& turno,
                   TPdvPosPrinter& impressora) {
    // A drawer that is switched off counts as success, so callers need not tell it from one that
    // opened.
    if (principal.vGaveta != QLatin1String("S")) return true;
    try {
        executarGaveta(modelo, turno, impressora);
    } catch (const std::exception& e) {
        // A printer that did not answer in its time limit, or could not be
        // reached, is told as such (with its port).
        if (impressora.Device().prazoEsgotado() || impressora.Device().falhouAoAtivar())
            ui::mostrar({mensagemDe(e), QStringLiteral("Atenção"), ui::Icone::Aviso, ui::Botoes::Ok, ui::Resposta::Ok});
        else
            ui::mostrar({MENSAGEM_ERRO_GAVETA, QString(), ui::Icone::Nenhum, ui::Botoes::Ok, ui::Resposta::Ok});
        return false;
    }
    return true;
}

bool verificarRetornoImpressora(int codigo, const QString& modelo, const QString& funcao, bool exibirMensagem) {
    QString mensagem;
    if (modelo == QLatin1String("ECFBEMATECH") || modelo == QLatin1String("ECFDARUMA"))
        mensagem = MENSAGEM_ERRO_IMPRESSORA_FISCAL;
    else if (modelo == QLatin1String("BEMATECH") || modelo == QLatin1String("EPSON") ||
             modelo == QLatin1String("ELGINI9"))
        mensagem = MENSAGEM_ERRO_IMPRESSORA_NAO_FISCAL;
    else
        return false;
    if (codigo == 1) return true;
    // The caption names the call and its port; with no window manager there
    // is no title bar, so the text names them too.
    if (exibirMensagem)
        mostrarSemTeclaEnter({funcao.isEmpty() ? mensagem : mensagem + QStringLiteral("\r(") + funcao + QLatin1Char(')'),
                              funcao, ui::Icone::Erro, ui::Botoes::Ok, ui::Resposta::Ok});
    return false;
}

Currency arredondarABNT(int casas, double valor) {
    // Infinity and NaN have no decimal digits to work on, so they give zero.
    if (!std::isfinite(valor)) return Currency();
    if (casas < 0) casas = 0;
    // From here on only digit text is used, since binary arithmetic could move a value off an
    // exact 5. For 2.665 at two places: digits "2665", kept "266", dropped "5"; the last kept
    // digit 6 is even, so the result is 2.66.
    const TextoDecimal t = textoDecimal(valor);

    // All digits from the units on: a value below 1 gets its leading zeros.
    QByteArray digitos = t.digitos;
    int inteiros = t.inteiros;
    // For 0.05 inteiros is -1, so two zeros go in front and "005" with one integer digit reads as
    // 0.05 again.
    if (inteiros <= 0) {
        digitos.prepend(QByteArray(1 - inteiros, '0'));
        inteiros = 1;
    }
    const qsizetype mantidos = inteiros + casas;
    // Fills up the places the number lacks: 2.5 at two places goes from "25" to "250", so the cut
    // below always has enough digits.
    if (digitos.size() < mantidos) digitos.append(QByteArray(mantidos - digitos.size(), '0'));

    QByteArray kept = digitos.left(mantidos);
    const QByteArray descartados = digitos.mid(mantidos);
    // Nothing dropped counts as a dropped 0, which leaves the kept digits as they are.
    const char d = descartados.isEmpty() ? '0' : descartados[0];
    const int k = kept.back() - '0';
    bool subir = d > '5';
    // Only a first dropped digit of exactly 5 needs the tie rule. For 2.6651 the dropped part is
    // "51", and its later 1 sends 266 up to 267 although 6 is even.
    if (d == '5') {
        bool restoNaoZero = false;
        for (qsizetype i = 1; i < descartados.size(); ++i) restoNaoZero = restoNaoZero || descartados[i] != '0';
        subir = (k % 2) == 1 || restoNaoZero;
    }
    const qsizetype tamanhoAntes = kept.size();
    if (subir) somarUm(kept);
    // A carry through all nines adds an integer digit, so the point moves with it: 9.995 keeps
    // "999", becomes "1000" and is written 10.00.
    const qsizetype inteirosFinal = inteiros + (kept.size() - tamanhoAntes);

    QByteArray texto = kept.left(inteirosFinal);
    if (casas > 0) texto += '.' + kept.mid(inteirosFinal);
    if (valor < 0) texto.prepend('-');
    // Text that Currency does not accept gives zero instead of an error.
    return Currency::deTexto(QString::fromLatin1(texto)).value_or(Currency());
}

int imprimirCCDNoECF(const QString& modelo, const QString& s1, const QString& s2, bool abrir, bool fechar,
                     const QStringList& linhas, const QString& numeroDaNota, Currency valorCartao) {
    if (modelo == ECFBEMATECH) return 0;
    TInterfaceDaruma& daruma = interfaceDaruma();
    int codigo = 0;
    // Stays true when `abrir` is false, so the lines go to a voucher opened by an earlier call; a
    // refused opening skips them.
    bool seguir = true;
    if (abrir) {
        codigo = daruma.iCCDAbrirSimplificado_ECF_Daruma("Cartao", "1", ansi(numeroDaNota.left(6)),
                                                         ansi(valorCartao.formatar(2)));
        seguir = codigo == 1;
    }
    if (seguir) {
        for (const QString& linha : linhas) {
            codigo = daruma.iCCDImprimirTexto_ECF_Daruma(ansi(linha));
            if (codigo != 1) break;
        }
    }
    // A failure closes the document even if the caller meant to go on with it. The result of
    // closing is not kept: the caller gets the code of the opening or of the last line sent.
    if (fechar || codigo != 1) daruma.iTEF_Fechar_ECF_Daruma();
    return codigo;
}

int imprimirRelatorioGerencialNoECF(const QString& modelo, const QString& s1, const QString& s2, bool fechar,
                                    const QStringList& linhas) {
    if (modelo == ECFBEMATECH) return 0;
    TInterfaceDaruma& daruma = interfaceDaruma();
    // There is no `abrir` here: each call opens its own report, so codigo holds a library answer
    // before the lines start.
    int codigo = daruma.iRGAbrir_ECF_Daruma("1");
    if (codigo == 1) {
        for (const QString& linha : linhas) {
            codigo = daruma.iRGImprimirTexto_ECF_Daruma(ansi(linha));
            if (codigo != 1) break;
        }
    }
    if (fechar || codigo != 1) daruma.iRGFechar_ECF_Daruma();
    return codigo;
}

bool cupomFiscalAberto(const QString& modelo) { return false; }

// The permission is asked only on request, because emitirReducaoZ has already obtained its own
// before it calls this.
void emitirLeituraX(const QString& modelo, bool pedirPermissao, const TContextoECF& ctx) {
    if (pedirPermissao &&
        !(ctx.permitir && ctx.permitir(QStringLiteral("514"), QStringLiteral("V"), QStringLiteral("Emissão de leitura X"))))
        return;
    if (modelo != ECFBEMATECH)
        verificarRetornoImpressora(interfaceDaruma().iLeituraX_ECF_Daruma(), modelo,
                                   QStringLiteral("iLeituraX_ECF_Daruma"), true);
}

// False means that permission was refused, the operator declined or the gross sale was zero. Later
// database or printer errors do not change the true answer; a printer error only shows its box.
bool emitirReducaoZ(const QString& modelo, TContextoECF& ctx) {
    if (!(ctx.permitir && ctx.permitir(QStringLiteral("513"), QStringLiteral("V"), QStringLiteral("Emissão de Redução Z"))))
        return false;
    if (!ui::pergunta(QStringLiteral("Tem certeza que deseja fechar o caixa? \rAtenção: Caso você feche agora não "
                                     "poderá fazer mais vendas hoje!"),
                      QStringLiteral("Aviso")))
        return false;

    bool ok = false;
    // A text that is no number counts as 1, so only a gross sale that could be read and is zero
    // stops the reduction.
    double vendaBruta = textoParaFloat(lerVendaBrutaECF(modelo).trimmed(), &ok);
    if (!ok) vendaBruta = 1;
    if (vendaBruta == 0) {
        ui::aviso(QStringLiteral("A venda bruta deste ECF nesta data está zerada, logo, não será possível emitir uma "
                                 "Redução Z sem valores de venda para a data de hoje!"));
        return false;
    }
    if (ui::pergunta(QStringLiteral("Imprimir um leitura X antes de imprimir a redução Z?"), QStringLiteral("Aviso")))
        emitirLeituraX(modelo, false, ctx);
    ui::mostrar({QStringLiteral("Clique no botão OK e aguarde algun(s) minuto(s) pela emissão e armazenamento da "
                                "redução Z no banco de dados."),
                 QStringLiteral("Rotina demorada"), ui::Icone::Informacao, ui::Botoes::Ok, ui::Resposta::Ok});

    // The till is marked closed for the day; a failure is rolled back unseen.
    if (ctx.conexao) {
        db::Conexao& conexao = *ctx.conexao;
        try {
            // The mark is committed before the printer gets its command, so no transaction stays
            // open during the long print.
            conexao.iniciarTransacao();
            db::Query q(conexao);
            q.setSQL(QStringLiteral("Update AbreCupom Set dsStatus = 'G' Where cd_Caixa = :CAIXA and dtCaixa = :DATA "));
            int caixa = 0;
            ehNumeroPositivo(ctx.principal.numeroDoCaixaECF, &caixa);
            q.param(QStringLiteral("CAIXA"), caixa);
            // The server date is kept as dd/MM/yyyy text; it is bound as a date so that the
            // comparison does not depend on the database's text format.
            q.param(QStringLiteral("DATA"), QDate::fromString(ctx.turno.dataServidor, QStringLiteral("dd/MM/yyyy")));
            q.execSQL();
            conexao.confirmarTransacao();
        } catch (const std::exception&) {
            // The start of the transaction may itself have failed, hence the emTransacao check. An
            // error in the rollback is swallowed too, so the printer step still follows.
            try {
                if (conexao.emTransacao()) conexao.desfazerTransacao();
            } catch (const std::exception&) {
            }
        }
    }

    if (modelo != ECFBEMATECH)
        verificarRetornoImpressora(interfaceDaruma().iReducaoZ_ECF_Daruma(" ", " "), modelo,
                                   QStringLiteral("iReducaoZ_ECF_Daruma"), true);
    else
        verificarRetornoImpressora(0, modelo, QStringLiteral("Bematech_FI_ReducaoZ"), true);

    ctx.ecfBloqueado = true;
    registrarReducaoZ(QString(), modelo, 0);
    ui::informacao(QStringLiteral("Caixa fechado com sucesso!"));
    return true;
}

QString lerVendaBrutaECF(const QString& modelo) {
    // The buffer has its full 18 characters before the call, so the text keeps that width even
    // when the library writes nothing; callers trim it.
    QByteArray buffer(18, ' ');
    if (modelo != ECFBEMATECH)
        verificarRetornoImpressora(interfaceDaruma().rRetornarVendaBruta_ECF_Daruma(buffer), modelo,
                                   QStringLiteral("rRetornarVendaBruta_ECF_Daruma"), true);
    return fromWindows1252(buffer.left(18));
}

bool cancelarCupomFiscal(const QString& modelo, bool perguntar, TContextoECF& ctx, QString& numeroDaNota) {
    // Done before any question, so the caller's number is replaced even when the operator then
    // declines.
    numeroDaNota = modelo == ECFBEMATECH ? numeroCupomECF(modelo, ctx) : numeroCupomDaruma(ctx);
    auto cancelarNaImpressora = [&] {
        if (modelo != ECFBEMATECH) interfaceDaruma().iCFCancelar_ECF_Daruma();
    };

    if (cupomFiscalAberto(modelo)) {
        if (perguntar && !ui::pergunta(QStringLiteral("Tem certeza que deseja cancelar o cupom fiscal atual?")))
            return false;
        cancelarNaImpressora();
        acionarGaveta(modelo, ctx.principal, ctx.turno, ctx.impressora);
        cancelarLancamentoDoCupom(ctx);
        return true;
    }

    // Asked whatever `perguntar` says; that flag only covers the coupon still open.
    if (!ui::pergunta(QStringLiteral("Tem certeza que deseja cancelar o cupom fiscal anterior?"))) return false;
    // Code 2 cancels nothing, yet the function still answers true: past this point false is no
    // longer possible.
    switch (consultarCancelamentoReducaoZ(numeroDaNota, ctx)) {
    case 0:
        cancelarNaImpressora();
        acionarGaveta(modelo, ctx.principal, ctx.turno, ctx.impressora);
        // The order of the tests matters: calling an unset std::function throws, so each is
        // checked before its use. The launch is cancelled only when the look-up answers 1.
        if (ctx.localizarLancamento && ctx.localizarLancamento(3, numeroDaNota) == 1 && ctx.cancelarLancamento)
            ctx.cancelarLancamento(3, numeroDaNota, QString());
        break;
    case 1:
        cancelarNaImpressora();
        acionarGaveta(modelo, ctx.principal, ctx.turno, ctx.impressora);
        break;
    default:
        break;
    }
    return true;
}

QString numeroCupomDaruma(const TContextoECF& ctx) { return numeroCupom(ctx, QStringLiteral("ECFDARUMA"), "50"); }

QString numeroCupomECF(const QString& modelo, const TContextoECF& ctx) { return numeroCupom(ctx, modelo, "26"); }

int consultarCancelamentoReducaoZ(const QString& numero, const TContextoECF& ctx) {
    // Without a connection the answer is the same as for a missing row, so the caller cancels
    // nothing.
    if (!ctx.conexao) return 2;
    db::Query q(*ctx.conexao);
    // The newest row decides, by one order on every engine: a row without its
    // day is older than any dated one (PostgreSQL would put it first), and of
    // rows of the same day that disagree the one that keeps the sale stored
    // (cancelled on the printer only) goes first.
    q.setSQL(QStringLiteral("Select dsIndicadorCancelamento FROM ReducaoZ_R4 {NOLOCK} where dsECF = :numeroECF and "
                            "dsCOO = :coo and                 nrFabricacao = :numeroFabricacaoECF Order by "
                            "CASE WHEN dtMovimento IS NULL THEN 1 ELSE 0 END, dtMovimento desc, CASE WHEN ") +
             codigoSql(QStringLiteral("dsIndicadorCancelamento"), {"N"}) + QStringLiteral(" THEN 1 ELSE 0 END "));
    int caixa = 0;
    ehNumeroPositivo(ctx.principal.numeroDoCaixaECF, &caixa);
    bool ok = false;
    // The till digits at the end are left out: "00123407" gives 1234. Text that is no number
    // searches for coupon 0.
    int coo = numero.left(6).trimmed().toInt(&ok);
    if (!ok) coo = 0;
    q.param(QStringLiteral("numeroECF"), caixa);
    q.param(QStringLiteral("coo"), coo);
    q.param(QStringLiteral("numeroFabricacaoECF"), ctx.NFabricacao_ECF);
    q.open();
    if (q.eof()) return 2;
    // The mark as the program that writes the reduction may write it ('n').
    const QString indicador = codigoParaComparar(q.campo(QStringLiteral("dsIndicadorCancelamento")).asString());
    // Any mark that does not compare equal to N keeps the stored launch and allows the
    // cancellation on the printer only.
    return indicador == QLatin1String("N") ? 0 : 1;
}

bool cancelarLancamentoDoCupom(TContextoECF& ctx) {
    if (!ctx.venda) return false;
    TVendaECF& venda = *ctx.venda;
    // Phase 1 depends on the totals alone, so it may already have been saved when the next test
    // finds no items and answers false.
    if (venda.temTotais()) venda.salvarNotaFiscal_Fase1(QStringLiteral("S"));
    if (venda.quantidadeDeItens() == 0 && venda.quantidadeDeItensCancelados() == 0) return false;
    // The cancelled totalizer codes are set before phase 2, so they are in place when it saves.
    // Products and other items get different codes.
    for (int i = 0; i < venda.quantidadeDeItens(); ++i)
        venda.definirTotalizador(i, venda.itemEProduto(i) ? QStringLiteral("Can-T") : QStringLiteral("Can-S"));
    venda.salvarNotaFiscal_Fase2(QStringLiteral("S"));
    return true;
}

QString lerAliquotasECF(const QString& modelo) {
    if (modelo == ECFBEMATECH) {
        verificarRetornoImpressora(0, modelo, QStringLiteral("Bematech_FI_RetornoAliquotas"), true);
        return QString();
    }
    QByteArray buffer(150, ' ');
    verificarRetornoImpressora(interfaceDaruma().rLerAliquotas_ECF_Daruma(buffer), modelo,
                               QStringLiteral("rLerAliquotas_ECF_Daruma"), true);
    QString resposta;
    int posicao = 1;
    // Each rate takes six characters, with its four digits starting at index 1, then 7, then 13.
    // The first group that is blank, zero or not a number ends the list. Two rates such as 1800
    // and 1200 give "0102": the positions, not the rates.
    for (qsizetype i = 1; i + 4 <= buffer.size(); i += 6, ++posicao) {
        if (!ehNumeroPositivo(QString::fromLatin1(buffer.mid(i, 4)))) break;
        resposta += QLatin1Char('0') + QString::number(posicao);
    }
    return resposta;
}

bool verificarAliquotaECF(const QString& aliquota, const QString& produto, const QString& descricao,
                          const QString& modelo, TContextoECF& ctx) {
    // These three codes are accepted without asking the printer, and only when written exactly so,
    // with no blanks around them.
    if (aliquota == QLatin1String("FF") || aliquota == QLatin1String("NN") || aliquota == QLatin1String("II"))
        return true;
    // Read once and kept in the context. An empty list is not remembered as an answer, so the next
    // product asks the printer again.
    if (ctx.aliquotasECF.isEmpty()) ctx.aliquotasECF = lerAliquotasECF(modelo);
    const QString codigo = aliquota.trimmed();
    // The list is cut into pairs, so code "02" matches the second pair of "0102" and cannot match
    // across two neighbours.
    for (qsizetype i = 0; i < ctx.aliquotasECF.size(); i += 2)
        if (ctx.aliquotasECF.mid(i, 2).trimmed() == codigo) return true;
    mostrarSemTeclaEnter({QStringLiteral("A alíquota ") + aliquota + QStringLiteral(", presente no produto ") + produto +
                              QStringLiteral(" - ") + descricao +
                              QStringLiteral(", não esta cadastrada neste ECF. Favor, informar a gerência!"),
                          QStringLiteral("Atenção"), ui::Icone::Erro, ui::Botoes::Ok, ui::Resposta::Ok});
    // The box is shown in either case; the installation profile only decides whether the product
    // may still be sold.
    return ctx.aceitarAliquotaNaoCadastrada;
}

void registrarReducaoZ(const QString& texto, const QString& modelo, double valor) {}

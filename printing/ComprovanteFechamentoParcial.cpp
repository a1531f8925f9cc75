#include "printing/ComprovanteFechamentoParcial.h"

#include "core/Configuracoes.h"
#include "core/EscritaEmDuvida.h"
#include "core/Funcoes.h"
#include "platform/Excecao.h"
#include "platform/db/Conexao.h"
#include "platform/db/OperacaoUnica.h"
#include "platform/text/Windows1252.h"
#include "platform/ui/Mensagem.h"
#include "devices/ImpressaoComprovantes.h"
#include "devices/InterfaceVendor.h"
#include "devices/uFuncoesECF.h"
#include "devices/vendor/BibliotecaVendor.h"

namespace {

const QString LF = QStringLiteral("\n");
using vendor::TLinguagemTags;
const QString TITULO = QStringLiteral("FECHAMENTO PARCIAL DE CAIXA");
const QString VENDAS = QStringLiteral("TOTAL DAS VENDAS ---------");
const QString BAIXAS = QStringLiteral("TOTAL BAIXA CONTAS -------");
const QString RESULTADO = QStringLiteral("RESULTADO ---------------");
const QString TRACOS = QString(48, QLatin1Char('-'));

QString numeroComZeros(const QString& texto, int digitos) {
    bool ok = false;
    const qlonglong n = texto.trimmed().toLongLong(&ok);
    return QStringLiteral("%1").arg(ok ? n : 0, digitos, 10, QLatin1Char('0'));
}

}  // namespace

QString TComprovanteFechamentoParcial::linhaValor(const QString& rotulo, Currency valor) {
    return rotulo.leftJustified(21, QLatin1Char(' ')) + valor.formatar(2);
}

QString TComprovanteFechamentoParcial::linhaOperador(bool daruma) const {
    const QString codigo = numeroComZeros(imp_.turno.codigoOperador, daruma ? 3 : 4);
    return QStringLiteral("OPERADOR: ") + QString(codigo + QLatin1Char('-') + imp_.nomeOperador()).left(27) +
           QStringLiteral("  TURNO: ") + numeroComZeros(imp_.principal.vTurno, 2);
}

QString TComprovanteFechamentoParcial::linhaCaixa() const {
    return QStringLiteral("Caixa: ") + imp_.principal.numeroDoCaixaECF + QStringLiteral(" Data: ") +
           imp_.turno.dataServidor + QStringLiteral(" Hora: ") + imp_.agora().toString(QStringLiteral("hh:mm:ss"));
}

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
    for (const QString& linha : linhasCorpo(s, false)) t += vendor::textoLiteral(linha, TLinguagemTags::Componente) + LF;
    return t + QString(4, QLatin1Char('\n')) + QStringLiteral("</corte_parcial></zera>");
}

QStringList TComprovanteFechamentoParcial::textosBematech(const TSomasFechamento& s) {
    QString corpo;
    for (const QString& linha : linhasCorpo(s, false))
        corpo += (linha == BAIXAS ? linha : centralizarTexto(48, linha)) + LF;
    return {imp_.montarCabecalhoComprovante() + LF + LF, centralizarTexto(48, TITULO) + LF + LF,
            centralizarTexto(48, linhaCaixa()) + LF + LF, corpo};
}

void TComprovanteFechamentoParcial::imprimir(const TSomasFechamento& s) {
    const QString& m = imp_.modelo();
    if (m == QLatin1String("DARUMA")) {
        TImpressaoComprovantes::mostrarRetornoDaruma(imp_.imprimirDaruma(textoDaruma(s)),
                                                     QStringLiteral("Daruma DLL Framework"), true);
    } else if (m == QLatin1String("EPSON")) {
        imp_.imprimirEpson(textoEpson(s));
    } else if (m == QLatin1String("BEMATECH")) {
        const QStringList textos = textosBematech(s);
        TInterfaceBematech& bematech = interfaceBematech();
        int r = 0;
        for (int i = 0; i < textos.size(); ++i)
            r = bematech.FormataTX(toWindows1252(textos[i]), 2, 0, 0, 0, (i == 1 || i == 2) ? 1 : 0);
        verificarRetornoImpressora(r, m, QStringLiteral("ImprimeTextoTag"), true);
        verificarRetornoImpressora(bematech.AcionaGuilhotina(1), m, QStringLiteral("acionaGuilhotina"), true);
        imp_.abrirGaveta();
    } else if (m == QLatin1String("ELGINI9")) {
        imp_.imprimirComponente(textoComponente(s));
        imp_.abrirGaveta();
    }
}

QString mensagemFechamentoEmDuvida(const TTurnoFechamento& turno) {
    return QStringLiteral("Não foi possível confirmar se o fechamento parcial do caixa %1 (turno %2) foi gravado: a "
                          "conexão com o banco de dados caiu antes da resposta. O resumo não foi impresso. O programa "
                          "será encerrado; no próximo acesso, se o turno %2 tiver sido fechado, o caixa começa o turno "
                          "seguinte e oferece a abertura.")
        .arg(QStringLiteral("%1").arg(turno.caixa, 2, 10, QLatin1Char('0')))
        .arg(turno.turno);
}

void executarFechamentoParcial(db::Conexao& conexao, TImpressaoComprovantes& imp, const TTurnoFechamento& turno,
                               const TPassosFechamento& passos) {
    // The summary counts the shift's cash operations: none the operator is
    // about to type again may be left out of it.
    if (passos.terminarOperacaoDeCaixa && !passos.terminarOperacaoDeCaixa()) {
        ui::mostrar({QStringLiteral("O caixa não foi fechado parcialmente: faça antes o lançamento de caixa que ficou "
                                    "pendente e feche de novo."),
                     QStringLiteral("Aviso"), ui::Icone::Aviso, ui::Botoes::Ok, ui::Resposta::Ok});
        return;
    }
    if (!imp.turno.tokenCSC.isEmpty() && passos.reenviarNFCe) passos.reenviarNFCe();
    const TSomasFechamento somas = lerSomasFechamento(conexao, turno);
    bool fechado = false;
    try {
        db::Operacao operacao = db::novaOperacao(QStringLiteral("FECHAMENTO PARCIAL"), turno.caixa,
                                                 QStringLiteral("turno %1").arg(turno.turno));
        try {
            fecharTurnoAbreCupom(conexao, turno, operacao);
        } catch (const ErroCommitEmDuvida&) {
            // The answer went with the connection: the key tells whether the
            // shift was closed. Closed: the summary is printed as usual.
            const db::SituacaoOperacao s = consultarEscrita(conexao, operacao, db::prazoDaConsulta(conexao));
            if (s == db::SituacaoOperacao::EmDuvida) {
                try {
                    imp.fecharPorta();
                } catch (const std::exception&) {
                }
                ui::mostrar({mensagemFechamentoEmDuvida(turno), QStringLiteral("Aviso"), ui::Icone::Aviso,
                             ui::Botoes::Ok, ui::Resposta::Ok});
                if (passos.encerrar) passos.encerrar();
                return;
            }
            if (s == db::SituacaoOperacao::NaoGravada) throw;
        }
        fechado = true;
        imp.abrirPorta(imp.requisitoCSC());
        TComprovanteFechamentoParcial(imp).imprimir(somas);
    } catch (const std::exception& e) {
        try {
            imp.fecharPorta();
        } catch (const std::exception&) {
        }
        if (fechado)
            ui::mostrar({QStringLiteral("O caixa foi fechado parcialmente, mas o resumo não foi impresso. Motivo: ") +
                             mensagemDe(e),
                         QStringLiteral("Aviso"), ui::Icone::Aviso, ui::Botoes::Ok, ui::Resposta::Ok});
        else
            ui::mostrar({QStringLiteral("Ocorreu um problma ao fechar parcialmente o caixa!"), QStringLiteral("Aviso"),
                         ui::Icone::Aviso, ui::Botoes::Ok, ui::Resposta::Ok});
    }
    try {
        imp.fecharPorta();
    } catch (const std::exception&) {
    }
    if (passos.encerrar) passos.encerrar();
}

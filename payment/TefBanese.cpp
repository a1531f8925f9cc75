// The card tender's exchange with the Banese card module.
#include "payment/TefBanese.h"

#include "core/Funcoes.h"
#include "payment/ClassesPagamento.h"
#include "payment/EsperaTef.h"
#include "payment/TefArquivos.h"
#include "platform/Excecao.h"

#include <QFile>
#include <QFileInfo>
#include <QTime>

namespace {

TNotaTef& notaInstalada() {
    static TNotaTef n;
    return n;
}

QString linhaVoucher(const char* campo, const QString& valor) {
    return QString::fromLatin1(campo) + QStringLiteral("-000 = \"") + completarComEspacos(valor, 48, 1) +
           QLatin1Char('"');
}

bool soBrancos(const QString& s) { return s.trimmed().isEmpty(); }

}  // namespace

TNotaTef definirNotaTef(TNotaTef nota) { return std::exchange(notaInstalada(), std::move(nota)); }
const TNotaTef& notaTef() { return notaInstalada(); }

QString perguntaPagamentoBanese(Currency valor) {
    const qint64 centavos = valor.arredondada(2).bruto() / 100;
    return QStringLiteral("SP0001TTTTC") + QStringLiteral("%1").arg(centavos, 12, 10, QLatin1Char('0'));
}

namespace {

bool digitosAscii(const QString& t) {
    if (t.isEmpty()) return false;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

}  // namespace

RespostaBanese lerRespostaBanese(const QString& linha) {
    RespostaBanese r;
    r.codigo = linha.mid(18, 2);
    if (r.codigo.size() != 2 || !digitosAscii(r.codigo)) {
        r.falha = QStringLiteral("a resposta do módulo não traz o código de retorno.");
        return r;
    }
    if (r.codigo != QLatin1String("00")) {
        r.texto = linha.mid(24);
        return r;
    }
    const QString tamanho = linha.mid(20, 4);
    if (tamanho.size() != 4 || !digitosAscii(tamanho)) {
        r.falha = QStringLiteral("O tamanho do comprovante do TEF Banese (\"%1\") não é um número.").arg(tamanho);
        return r;
    }
    r.tamanho = tamanho.toInt();
    const int fatias = r.tamanho / 40;
    if (linha.size() < 24 + 40 * fatias) {
        r.falha = QStringLiteral("O comprovante do TEF Banese veio incompleto: %1 caracteres de %2.")
                      .arg(qMax(0, static_cast<int>(linha.size()) - 24))
                      .arg(40 * fatias);
        return r;
    }
    // Nothing past the voucher text the answer declares.
    if (!linha.mid(24 + r.tamanho).trimmed().isEmpty()) {
        r.falha = QStringLiteral("a resposta do módulo tem texto além do comprovante declarado.");
        return r;
    }
    r.texto = linha.mid(24, 40 * fatias);
    return r;
}

QStringList converterRespostaBanese(const QString& linha, const QString& numeroDaNota, bool administrativa) {
    const RespostaBanese lida = lerRespostaBanese(linha);
    if (!lida.falha.isEmpty()) throw Excecao(lida.falha);
    if (!lida.aprovada())
        throw Excecao(QStringLiteral("A resposta do TEF Banese não foi aprovada (código %1).").arg(lida.codigo));
    const int fatias = lida.tamanho / 40;
    QStringList uma;
    if (!administrativa) {
        uma << linhaVoucher("010", QStringLiteral("BANESECARD")) << linhaVoucher("028", QString::number(fatias));
    }
    for (int k = 0; k < fatias; ++k) {
        const QString fatia = lida.texto.mid(40 * k, 40);
        if (soBrancos(fatia)) continue;
        if (administrativa) {
            uma << linhaVoucher("029", fatia);
            continue;
        }
        if (fatia.contains(QLatin1String("NSU:"))) uma << linhaVoucher("012", fatia.mid(5, 12));
        if (fatia.contains(QLatin1String("Quantidade de Parcelas:"))) uma << linhaVoucher("018", fatia.mid(38, 2));
        if (fatia.contains(QLatin1String("VENDA CREDITO PARCELADA"))) uma << linhaVoucher("011", QStringLiteral("12"));
        else if (fatia.contains(QLatin1String("VENDA CREDITO A VISTA"))) uma << linhaVoucher("011", QStringLiteral("10"));
        else if (fatia.contains(QLatin1String("VENDA DEBITO"))) uma << linhaVoucher("011", QStringLiteral("20"));
        uma << linhaVoucher("029", k + 11 == fatias ? fatia.left(34) + QLatin1Char(' ') + numeroDaNota : fatia);
    }
    if (!administrativa) uma << QStringLiteral("029-000 = ") << QStringLiteral("029-000 = ");
    return uma + uma;
}

bool TPagamentoEmCartao::requisitarTEFBanese(const QString&, Currency valor, QString& identificador) {
    identificador.clear();
    mensagemTef.clear();
    // A TEF Dial approval nobody read is undone first, as before any TEF
    // Dial request: the cleaning below would otherwise leave it charged.
    if (!desfazerRespostaNaoLida()) return false;
    if (cartoes.isEmpty()) limparPastasTEF(1);
    identificador = QStringLiteral("1111");
    // An answer or status still in the response folder belongs to an
    // earlier question (late, or repeated by the module) and was never
    // confirmed: the module undoes it, and it is never read as this
    // question's.
    tef::apagar(pastaRespostaBanese, QStringLiteral("resposta.txt"));
    tef::apagar(pastaRespostaBanese, QStringLiteral("status.txt"));
    const QString pergunta = tef::arquivo(pastaRequisicaoBanese, QStringLiteral("pergunta.txt"));
    try {
        tef::gravar(pergunta, {perguntaPagamentoBanese(valor)});
    } catch (const Excecao& e) {
        mensagemTef = e.mensagem();
        return false;
    }
    TSessaoEsperaTef sessao(QStringLiteral("Aguardando o módulo TEF do Banese..."));
    for (int olhada = 1; olhada <= 10; ++olhada) {
        // The module acknowledges a question (status.txt) before it answers
        // it: an answer seen before the acknowledgement is an earlier
        // question's. The answer is looked at first, so that one written
        // just after the status is never taken for such.
        const bool respostaAntes = tef::existe(pastaRespostaBanese, QStringLiteral("resposta.txt"));
        if (tef::existe(pastaRespostaBanese, QStringLiteral("status.txt"))) {
            tef::apagar(pastaRespostaBanese, QStringLiteral("status.txt"));
            return true;
        }
        if (respostaAntes) tef::apagar(pastaRespostaBanese, QStringLiteral("resposta.txt"));
        if (!esperaTef().esperar(1000)) break;
    }
    // Not taken: the question is withdrawn, so that a module started later
    // does not charge a payment the operator was told did not happen.
    QFile::remove(pergunta);
    return false;
}

bool TPagamentoEmCartao::chegouRespostaTEFBamese() {
    TSessaoEsperaTef sessao(QStringLiteral("Aguarde, a resposta do TEF Banese..."));
    IEsperaTef& espera = esperaTef();
    const qint64 limite = espera.limiteRespostaMs();
    qint64 esperado = 0;
    while (!tef::existe(pastaRespostaBanese, QStringLiteral("resposta.txt"))) {
        if (esperado >= limite || !espera.esperar(1500)) return false;
        esperado += 1500;
    }
    return true;
}

bool TPagamentoEmCartao::pagamentoAutorizadoBanese(const QString& identificador, QString& msgAoOperador,
                                                   QString&, int& numLinhasComprovante, int, const QString&, int,
                                                   const QString&, Currency valorCartao) {
    numLinhasComprovante = 0;
    const QString arquivoResposta = tef::arquivo(pastaRespostaBanese, QStringLiteral("resposta.txt"));
    if (!QFileInfo::exists(arquivoResposta)) {
        msgAoOperador = MENSAGEM_TEF_SEM_RESPOSTA;
        return false;
    }
    // An answer that is not confirmed ("CF") is undone by the module: the
    // answer and its status go, and the operator reads why.
    const auto naoConfirmado = [&](const QString& motivo) {
        tef::apagar(pastaRespostaBanese, QStringLiteral("Resposta.txt"));
        tef::apagar(pastaRespostaBanese, QStringLiteral("status.txt"));
        msgAoOperador = QStringLiteral("O pagamento do TEF Banese não pôde ser registrado e não foi confirmado ao "
                                       "módulo, que o desfaz.\rMotivo: ") + motivo;
        return false;
    };
    QString linha;
    try {
        const QStringList linhas = tef::lerLinhas(arquivoResposta);
        linha = linhas.value(0);
        // The answer is one line: whatever follows it is not the module's.
        for (qsizetype i = 1; i < linhas.size(); ++i)
            if (!linhas[i].trimmed().isEmpty())
                return naoConfirmado(QStringLiteral("a resposta do módulo tem mais de uma linha."));
    } catch (const Excecao& e) {
        return naoConfirmado(e.mensagem());
    }
    // Read by its table: the return code, and for an approval the voucher
    // length and text, nothing past it.
    const RespostaBanese lida = lerRespostaBanese(linha);
    if (!lida.falha.isEmpty()) return naoConfirmado(lida.falha);
    if (!lida.aprovada()) {
        esperaTef().esperar(2000);
        QFile::remove(arquivoResposta);
        esperaTef().esperar(2000);
        msgAoOperador = lida.texto;
        return false;
    }

    // The card is filled and its voucher kept before the module is told: a
    // failure sends no confirmation, and the module undoes the payment.
    auto cartao = std::make_unique<TCartao>();
    QString nome;
    try {
        cartao->dataTransacao = lerDataHoraServidor();
        respostaBaneseConvertida_ = converterRespostaBanese(
            linha, notaTef().numeroDaNota ? notaTef().numeroDaNota() : QString(), false);
        cartao->identificacao = identificador.isEmpty() ? QStringLiteral("1111") : identificador;
        cartao->tpIntegra = 1;
        cartao->doModuloBanese = true;
        cartao->documentoFiscalVinculado = notaTef().proximoNumero ? notaTef().proximoNumero() : QString();
        cartao->valor = valorCartao;
        cartao->nomeRede = QStringLiteral("BANESECARD");
        cartao->nomeCartaoSistema = QStringLiteral("BANESECARD");
        cartao->tipoTransacao = QStringLiteral("12");
        cartao->numeroTransacaoNSU = QStringLiteral("12");
        cartao->horaTransacao = QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
        int parcelas = 1;
        for (const QString& l : respostaBaneseConvertida_) {
            const int campo = tef::numeroDoCampoOu(l);
            if (campo == 11) cartao->tipoTransacao = tef::semAspas(tef::valorDoCampo(l, 3));
            else if (campo == 12) cartao->numeroTransacaoNSU = tef::semAspas(tef::valorDoCampo(l, 12));
            else if (campo == 18) {
                const QString texto = tef::semAspas(tef::valorDoCampo(l, 3));
                const std::optional<int> n = tef::contagem(texto, 1, MAXIMO_PARCELAS_TEF);
                if (!n)
                    throw Excecao(QStringLiteral("O número de parcelas do comprovante (\"%1\") não é válido.")
                                      .arg(texto.trimmed()));
                parcelas = *n;
            }
        }
        if (parcelas == 0) parcelas = 1;
        cartao->numeroParcelas = parcelas;
        cartao->TipoPagamentoSistema = TCartao::getTipoPagamentoCartao(cartao->tipoTransacao);
        cartao->codigo = TCartao::getCodigoCartao(*conexao, cartao->nomeRede);
        cartao->taxaAdiministracao =
            TCartao::getTaxaAdministracao(*conexao, cartao->codigo, cartao->TipoPagamentoSistema, parcelas);
        // Due from the card's own date: a second read of the server's clock
        // could fall on the next day at midnight.
        cartao->gerarParcelas(cartao->tipoTransacao == QLatin1String("12") ? 1 : parcelas,
                              cartao->dataTransacao.date());
        guardarArquivoResposta(1, nome);
        cartao->nomeArquivoRetorno = nome;
        const QString copia = tef::caminhoLocal(QStringLiteral("C:\\BCard\\resposta.txt"));
        QFile::remove(copia);
        tef::gravar(copia, respostaBaneseConvertida_);
    } catch (const std::exception& e) {
        if (!nome.isEmpty()) QFile::remove(nome);
        return naoConfirmado(mensagemDe(e));
    }

    const QString confirmacao = tef::arquivo(pastaRequisicaoBanese, QStringLiteral("pergunta.txt"));
    try {
        tef::gravarSemFimDeLinha(confirmacao, QStringLiteral("CF0001TTTT00"));
    } catch (const Excecao& e) {
        QFile::remove(nome);
        return naoConfirmado(e.mensagem());
    }
    esperaTef().esperar(2000);
    // The module takes the confirmation from the request folder. One still
    // there after the looks was never taken (the module stopped): the module
    // undoes the payment, so the card is not booked, and the confirmation is
    // withdrawn so that a module started later does not keep it.
    for (int olhada = 1; olhada <= 9 && QFileInfo::exists(confirmacao); ++olhada)
        if (!esperaTef().esperar(1000)) break;
    if (QFile::remove(confirmacao)) {
        QFile::remove(nome);
        QFile::remove(tef::caminhoLocal(QStringLiteral("C:\\BCard\\resposta.txt")));
        tef::apagar(pastaRespostaBanese, QStringLiteral("Resposta.txt"));
        tef::apagar(pastaRespostaBanese, QStringLiteral("status.txt"));
        msgAoOperador = QStringLiteral("O módulo TEF do Banese não tomou a confirmação do pagamento e o desfaz: o "
                                       "cartão não foi cobrado e não entra no pagamento.");
        return false;
    }
    tef::apagar(pastaRespostaBanese, QStringLiteral("Resposta.txt"));
    esperaTef().esperar(1000);
    tef::apagar(pastaRespostaBanese, QStringLiteral("status.txt"));

    valor += cartao->valor;
    cartoes.Add(std::move(cartao));
    return true;
}

bool TPagamentoEmCartao::cancelamentoAutorizadoBanese(const QString& identificador, Currency valorCartao) {
    for (int i = 0; i < cartoes.Count(); ++i) {
        const TCartao& c = *cartoes[i];
        if (c.identificacao == identificador && c.valor == valorCartao && c.cobradoNoModuloBanese()) {
            valor -= c.valor;
            cartoes.Delete(i);
            break;
        }
    }
    return true;
}

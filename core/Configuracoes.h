#pragma once
// The settings of the shift: what the shift start reads from Quorvel.ini and
// from row 1 of Configuracao into the sale screen (`Principal`) and into the
// variables of the shift. Loaded once per shift start, read-only afterwards.

#include "core/Permissoes.h"
#include "platform/money/Currency.h"

#include <QByteArray>
#include <QString>

class ArquivoIni;

namespace db {
class Conexao;
}

// The text cut to its first n characters: the short texts of fixed capacity
// ("text N") keep only what fits.
inline QString cortar(const QString& texto, int n) { return texto.size() > n ? texto.left(n) : texto; }

// The settings that land in fields of the sale screen. TPrincipal inherits
// them, so a rule reads `Principal->vEmpresa`. A comment "N" gives the
// capacity of a short text: assign it through cortar(texto, N).
struct TConfiguracoesPrincipal {
    // --- Quorvel.ini ---------------------------------------------------------
    QString portaBalanca;            // scale serial port
    QString marcaBalanca;            // scale brand and model; empty: no scale
    QString velocidadePortaBalanca;  // scale baud rate
    QString modeloImpressora;        // receipt-printer model, upper case
    int driveSpooler = 3;            // model number of the printer component (3: its design-time model)
    int tempoLimiteImpressora = 5;   // seconds a receipt printer may take to answer (the login's check, a sale's printing)
    int dllEnvio = 1;                // sender of the off-line NFC-e: 1 the outside component
    QString numeroDoCaixaECF;        // till number, two digits
    bool focoNoEditPreVenda = false; // after a reset the focus goes to the pre-sale number

    // --- Configuracao, row 1 -----------------------------------------------------
    int tipoDanfNfc = 0;
    int vdtBloqueio = 0;
    double descontoPermitido = 0;
    QString vEstqNegativo;                 // 1
    Currency vLimiteCredito;
    QString vMensagemPromocional;          // 50
    QString vGaveta;                       // 1
    double vMaxQtd = 0;
    QString nomeFantasiaEmitente;          // 50
    QString cdMunicipioDoEmitente;
    QString vTipoEmpresa;                  // 1
    bool cadastrarCehque = false;
    int vCasasPreco = 0;
    int vCasasPreco_old = 0;
    int vCasasQtd = 0;
    QByteArray vLogoMarca;                 // the company logo; empty when there is none
    QString vLogoFormato;                  // 1
    QString vEstado;                       // 2
    QString tipoAtividade;                 // 1
    QString vEmpresa;                      // 50; installation profile code, compared upper-cased
    QString vTipoNF;                       // 1
    int numeroDeViasTEF = 0;
    QString vTeste_do_Financeiro;          // 1
    QString vBaixaAutomatica_Credito;      // 1
    bool forcarNumeroPedido = false;
    QString baixarSomenteNrQtdContab;      // 1
    QString clienteConserssionaria;
    QString imprimirPromissoria;           // 1
    bool mostrarDescontoItemPrevenda = false;
    bool imprimeCancelamentoTela = false;
    bool UsaDulmDelivery = false;
    QString emailEmitente;                 // 100
    QString cUF;                           // 2
    bool usa_Controle_Bancario = false;
    QString destacarIcmsNotaDeCupom;
    QString CNPJ_Emitente;                 // 20
    QString razaoSocialEmitente;           // 60
    QString enderecoEmitente;              // 100
    QString numeroLogradouroEmitente;      // 15
    QString bairroEmitente;                // 100
    QString cidadeEmitente;                // 30; the city followed by ","
    QString cepEmitente;                   // 10
    QString IM_Emitente;                   // 20
    QString foneEmitente;                  // 20
    QString IE_Emitente;                   // 20
    QString vAtacadista;                   // 1
    bool danfeDuasLinhas = false;
    bool liberarPrecoVenda = false;
    bool usarLoteValidade = false;
    QString tipoCampoDanf;
    QString vImprimePedido;                // 1
    QString vPergKELV100;                  // 1
    bool vDescontoCliente = false;
    bool vConferencia = false;
    bool vPreVendaEmUso = false;
    bool isAtacarejo = false;
    int vTipoCodigoBalanca = 0;

    // --- the rest of the shift start -------------------------------------------
    QString nomeUsuarioLogado;             // 12; the user name, upper case
    bool usuarioPossuiPermissaoDescontoAteOLimite = false;
    QString vTurno;                        // 1
    double aliquotaInterna_ICMS = 0;
    double aliquotaInterna_ISS = 0;
    QString nomeDoAplicativo = QStringLiteral("KELV100");
};

// The variables of the shift that do not live in the sale screen.
struct TTurno {
    QString codigoOperador;            // person code of the operator (Senha.cdPessoa, whole)
    QString dataServidor;              // business date, "dd/mm/yyyy" as the server gives it
    QString portaDaImpressora;         // receipt-printer port, upper case
    QString velocidadeImpressoraEpson;
    QString caminhoImpressoraEpson;
    QString idTokenCSC;                // identifier of the NFC-e CSC; "000001" when empty
    QString tokenCSC;                  // the NFC-e CSC; non-empty: NFC-e is configured. Never log it.
    QString certificadoDigital;
    int ambienteNFe = 0;               // 2: homologation
    QString autorizadorNFCe;           // NF-e authoriser of the issuer's state
    QString proxyUsuario;
    QString proxySenha;                // never log it
    QString proxyNFe;
    QString caminhoXMLCatraca;         // folder of the turnstile command files
    QString flagImpFiscal;             // [IMP_FISCAL] flag, upper case: shown on the status bar
    TTabelaPermissoes permissoes;      // the operator's permission table, loaded at login
};

// Reads the Quorvel.ini keys of the shift start, in its order:
// [Porta_Balanca] porta, [MARCA_BALANCA] tipo, [VELOCIDADE_PORTA_BALANCA]
// velocidade, [IMP_KELV] flag (upper case), [PORTAIMP_KELV] Porta (upper
// case), [PosPrinter_KELV] Modelo (default: the value driveSpooler holds, the
// printer component's current model), [VELOCIDADE PORTA EPSON] velocidade,
// [numeroTokenCertificado] numeroToken (see identificadorDoCSC), [dllIntegracaoNF]
// integrador (default 1), [CAMINHO IMPRESSORA EPSON] caminho, [IMP_FISCAL]
// flag (upper case), [CAIXA] numero (two digits, see formatarNumeroCaixa;
// empty stays empty: the shift start then takes the next free till number and
// writes it back), [FOCONAPREVENDA] flag (True exactly for "S") and
// [IMP_KELV] TempoLimite (seconds, 1 to 120; default 5).
// Modelo, integrador and TempoLimite are whole numbers: empty is the default,
// a value that is not one («1O», «2a», «0x10») throws Excecao naming the key.
void lerQuorvelIni(const ArquivoIni& ini, TConfiguracoesPrincipal& principal, TTurno& turno);

// The till number of [CAIXA] numero as two digits: "3" gives "03", "-3"
// gives "-03"; empty stays empty. A text that is not a whole number that fits
// an int ("2a", "0x10", "1,5") throws Excecao naming the file and the key:
// taken as some till, this till's rows would join another's.
QString formatarNumeroCaixa(const QString& numero);

// The NFC-e CSC identifier of [numeroTokenCertificado] numeroToken in six
// digits: empty is "000001"; "1", "0001" and " 1 " give "000001". A value that
// is not a whole number from 1 to 999999 ("1a", "0x1", "0", "-1") throws
// Excecao naming the file and the key.
QString identificadorDoCSC(const QString& valor);

// Copies row 1 of Configuracao into the settings, with the rules on the way
// (tipoEnvioNFC 3 becomes 4; "= S" flags; Campo_38 and Campo_39 True for "0";
// the city followed by ","; cUF from the municipality code; the profile QUILB
// handled as BREXU; short texts cut to their capacity). NULL columns read as
// empty, 0 or False. Throws Excecao when the row is missing or an integer
// setting holds text that is not a number, or when the NF-e environment
// (Campo_17) is not 1 to 4 (NULL or 0: not set); database errors go on as
// db::ErroBanco.
void lerConfiguracao(db::Conexao& conexao, TConfiguracoesPrincipal& principal, TTurno& turno);

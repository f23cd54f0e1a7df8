#pragma once

#include <QString>

#include <functional>

// The type-1 totals as a build that posted returns as sales left them: every line
// and payment of a valid document with its own kind's sign (a return kind's line of
// a sale kind, a return's payment of a receiving pay kind counted as a sale's), in
// place of what the saves posted; exec runs each statement.
inline void PostAsTheOlderBuild(const std::function<void(const QString &)> &exec)
{
    exec(QStringLiteral("DELETE FROM ITEMPTOTAL WHERE ITL_TYPE = 1"));
    exec(QStringLiteral("DELETE FROM ACCOUNTTOTAL WHERE ATL_TYPE = 1"));
    exec(QStringLiteral(
        "INSERT INTO ITEMPTOTAL (IP_ID, IT_ID, ITL_TYPE, FP_ID, WH_ID, ITL_Q1, ITL_Q2, ITL_V1, ITL_V2, ITL_NVIQ, "
        "ITL_NVOQ, IT_BARCODE) SELECT S.IP_ID, MAX(IP.IT_ID), 1, FP.FP_ID, COALESCE(NULLIF(R.WH_ID, 0), 1), "
        "SUM(S.IS_QUANT * LK.DK_ST_IQF * HK.DK_CANC_F), SUM(S.IS_QUANT * LK.DK_ST_OQF * HK.DK_CANC_F), "
        "SUM(S.IS_NETVALUE * LK.DK_ST_IVF * HK.DK_CANC_F), SUM(S.IS_NETVALUE * LK.DK_ST_OVF * HK.DK_CANC_F), 0, 0, "
        "MAX(IP.IT_BARCODE) FROM ITEMSALE S JOIN RECEIPT R ON R.RC_ID = S.RC_ID AND R.RC_POS = S.IS_POS "
        "JOIN ITEMPRICE IP ON IP.IP_ID = S.IP_ID JOIN FISCALPERIOD FP ON FP.FP_DATE1 <= R.RC_DATE AND "
        "FP.FP_DATE2 >= R.RC_DATE JOIN DOCKIND LK ON LK.DK_ID = S.IS_KIND JOIN DOCKIND HK ON HK.DK_ID = R.RC_KIND "
        "WHERE R.RC_STATE IN (0, 6) GROUP BY S.IP_ID, FP.FP_ID, COALESCE(NULLIF(R.WH_ID, 0), 1)"));
    exec(QStringLiteral(
        "INSERT INTO ACCOUNTTOTAL (ACC_ID, ATL_TYPE, FP_ID, ATL_V1, ATL_V2, ATL_TZR) SELECT M.ACC_ID, 1, M.FP_ID, "
        "SUM(M.D), SUM(M.C), SUM(M.T) FROM (SELECT R.ACC_ID, FP.FP_ID, R.RC_VALUE * K.DK_AC_DF * K.DK_CANC_F AS D, "
        "R.RC_VALUE * K.DK_AC_CF * K.DK_CANC_F AS C, (COALESCE(R.RC_TOTNV1, 0) + COALESCE(R.RC_TOTNV2, 0) + "
        "COALESCE(R.RC_TOTNV3, 0) + COALESCE(R.RC_TOTNV4, 0)) * (K.DK_AC_DF + K.DK_AC_CF) * K.DK_CANC_F AS T "
        "FROM RECEIPT R JOIN FISCALPERIOD FP ON FP.FP_DATE1 <= R.RC_DATE AND FP.FP_DATE2 >= R.RC_DATE "
        "JOIN DOCKIND K ON K.DK_ID = R.RC_KIND WHERE R.RC_STATE IN (0, 2) "
        "UNION ALL SELECT COALESCE(NULLIF(P.ACC_ID, 0), R.ACC_ID), FP.FP_ID, P.PT_VALUE * PK.PK_AC_DF * K.DK_CANC_F, "
        "P.PT_VALUE * PK.PK_AC_CF * K.DK_CANC_F, 0 FROM PAYMENT P JOIN RECEIPT R ON R.RC_ID = P.RC_ID AND "
        "R.RC_POS = P.PT_POS JOIN FISCALPERIOD FP ON FP.FP_DATE1 <= P.PT_DATE AND FP.FP_DATE2 >= P.PT_DATE "
        "JOIN DOCKIND K ON K.DK_ID = R.RC_KIND JOIN PAYKIND PK ON PK.PK_ID = P.PK_ID WHERE R.RC_STATE = 0) M "
        "GROUP BY M.ACC_ID, M.FP_ID"));
}

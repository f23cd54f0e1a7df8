#!/usr/bin/python3
# Writes workbook.xls, the .xls fixture of workbook_test.cpp (python3-xlwt):
# sheet "Γραμμές": A1 "Barcode", B1 "Ποσότητα"; A2 "B11", B2 3; A3 "B21", B3 2.5
# with the percent format (the .xls reader gives no formats); sheet "Κενό" empty.
import xlwt

book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("Γραμμές")
sheet.write(0, 0, "Barcode")
sheet.write(0, 1, "Ποσότητα")
sheet.write(1, 0, "B11")
sheet.write(1, 1, 3)
sheet.write(2, 0, "B21")
sheet.write(2, 1, 2.5, xlwt.easyxf(num_format_str="0%"))
book.add_sheet("Κενό")
book.save("workbook.xls")

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>AccountRules</name>
    <message>
        <source>Φυσικό Πρόσωπο</source>
        <translation>Natural person</translation>
    </message>
    <message>
        <source>Ομόρυθμη Εταιρεία</source>
        <translation>General partnership</translation>
    </message>
    <message>
        <source>Νομικό Πρόσωπο μη κερδ. χαρακτήρα</source>
        <translation>Non-profit legal entity</translation>
    </message>
    <message>
        <source>Ετερόρυθμη Εταιρεία</source>
        <translation>Limited partnership</translation>
    </message>
    <message>
        <source>Ανώνυμη Εταιρεία</source>
        <translation>Public limited company</translation>
    </message>
    <message>
        <source>Εταιρεία Περιορισμένης Ευθύνης</source>
        <translation>Limited liability company</translation>
    </message>
    <message>
        <source>Συνεταιρισμός</source>
        <translation>Cooperative</translation>
    </message>
    <message>
        <source>Κοινοπραξία-Κοινωνία</source>
        <translation>Joint venture</translation>
    </message>
    <message>
        <source>Αλλοδαπή Εταιρεία</source>
        <translation>Foreign company</translation>
    </message>
    <message>
        <source>Λανθασμένο Α.Φ.Μ.</source>
        <translation>Invalid tax number</translation>
    </message>
</context>
<context>
    <name>AutoEanBarcode</name>
    <message>
        <source>Το πρόθεμα και ο αύξων αριθμός του αυτόματου barcode δεν χωρούν σε 12 ψηφία</source>
        <translation>The prefix and serial number of the automatic barcode do not fit in 12 digits</translation>
    </message>
</context>
<context>
    <name>BarcodeOrigin</name>
    <message>
        <source>Ηνωμένες Πολιτείες - Us/Ca</source>
        <translation>United States - Us/Ca</translation>
    </message>
    <message>
        <source>(Εσωτερικοί κωδ. καταστήματος)</source>
        <translation>(Store internal codes)</translation>
    </message>
    <message>
        <source>Γαλλία - Fr </source>
        <translation>France - Fr </translation>
    </message>
    <message>
        <source>Βουλγαρία - Bg</source>
        <translation>Bulgaria - Bg</translation>
    </message>
    <message>
        <source>Σλοβενία - Si</source>
        <translation>Slovenia - Si</translation>
    </message>
    <message>
        <source>Κροατία - Hr</source>
        <translation>Croatia - Hr</translation>
    </message>
    <message>
        <source>Βοσνία-Ερζεγοβίνη - Ba</source>
        <translation>Bosnia-Herzegovina - Ba</translation>
    </message>
    <message>
        <source>Γερμανία - De</source>
        <translation>Germany - De</translation>
    </message>
    <message>
        <source>Ιαπωνία - Jp</source>
        <translation>Japan - Jp</translation>
    </message>
    <message>
        <source>Ρωσία - Ru</source>
        <translation>Russia - Ru</translation>
    </message>
    <message>
        <source>Ταϊβάν - Tw</source>
        <translation>Taiwan - Tw</translation>
    </message>
    <message>
        <source>Εσθονία - Ee</source>
        <translation>Estonia - Ee</translation>
    </message>
    <message>
        <source>Λετονία - Lv</source>
        <translation>Latvia - Lv</translation>
    </message>
    <message>
        <source>Αζερμπαϊτζάν - Az</source>
        <translation>Azerbaijan - Az</translation>
    </message>
    <message>
        <source>Λιθουανία - Lt</source>
        <translation>Lithuania - Lt</translation>
    </message>
    <message>
        <source>Ουζμπεκιστάν - Uz</source>
        <translation>Uzbekistan - Uz</translation>
    </message>
    <message>
        <source>Σρι Λάνκα - Lk</source>
        <translation>Sri Lanka - Lk</translation>
    </message>
    <message>
        <source>Φιλιππίνες - Ph</source>
        <translation>Philippines - Ph</translation>
    </message>
    <message>
        <source>Λευκορωσία - By</source>
        <translation>Belarus - By</translation>
    </message>
    <message>
        <source>Ουκρανία - Ua</source>
        <translation>Ukraine - Ua</translation>
    </message>
    <message>
        <source>Μολδαβία - Md</source>
        <translation>Moldova - Md</translation>
    </message>
    <message>
        <source>Αρμενία - Am</source>
        <translation>Armenia - Am</translation>
    </message>
    <message>
        <source>Γεωργία - Ge</source>
        <translation>Georgia - Ge</translation>
    </message>
    <message>
        <source>Καζακστάν - Kz</source>
        <translation>Kazakhstan - Kz</translation>
    </message>
    <message>
        <source>Χονγκ Κονγκ - Hk</source>
        <translation>Hong Kong - Hk</translation>
    </message>
    <message>
        <source>Μεγ. Βρεταννία - Gb</source>
        <translation>Great Britain - Gb</translation>
    </message>
    <message>
        <source>Ελλάδα - Gr</source>
        <translation>Greece - Gr</translation>
    </message>
    <message>
        <source>Λίβανος - Lb</source>
        <translation>Lebanon - Lb</translation>
    </message>
    <message>
        <source>Κύπρος - Cy</source>
        <translation>Cyprus - Cy</translation>
    </message>
    <message>
        <source>Πρώην Γιουγκοσλαβική Δημοκρατία Μ.</source>
        <translation>North Macedonia</translation>
    </message>
    <message>
        <source>Μάλτα - Mt</source>
        <translation>Malta - Mt</translation>
    </message>
    <message>
        <source>Ιρλανδία - Ie</source>
        <translation>Ireland - Ie</translation>
    </message>
    <message>
        <source>Βέλγιο-Λουξεμβούργο - Be/Lu</source>
        <translation>Belgium-Luxembourg - Be/Lu</translation>
    </message>
    <message>
        <source>Πορτογαλία - Pt</source>
        <translation>Portugal - Pt</translation>
    </message>
    <message>
        <source>Ισλανδία - Is</source>
        <translation>Iceland - Is</translation>
    </message>
    <message>
        <source>Δανία - Dk</source>
        <translation>Denmark - Dk</translation>
    </message>
    <message>
        <source>Πολωνία - Pl</source>
        <translation>Poland - Pl</translation>
    </message>
    <message>
        <source>Ρουμανία - Ro</source>
        <translation>Romania - Ro</translation>
    </message>
    <message>
        <source>Ουγγαρία - Hu</source>
        <translation>Hungary - Hu</translation>
    </message>
    <message>
        <source>Νότια Αφρική - Za</source>
        <translation>South Africa - Za</translation>
    </message>
    <message>
        <source>Μπαχρέιν - Bh</source>
        <translation>Bahrain - Bh</translation>
    </message>
    <message>
        <source>Μαυρίκιος - Mu</source>
        <translation>Mauritius - Mu</translation>
    </message>
    <message>
        <source>Μαρόκο - Ma</source>
        <translation>Morocco - Ma</translation>
    </message>
    <message>
        <source>Αλγερία - Dz</source>
        <translation>Algeria - Dz</translation>
    </message>
    <message>
        <source>Κένυα - Ke</source>
        <translation>Kenya - Ke</translation>
    </message>
    <message>
        <source>Τυνησία - Tn</source>
        <translation>Tunisia - Tn</translation>
    </message>
    <message>
        <source>Συρία - Sy</source>
        <translation>Syria - Sy</translation>
    </message>
    <message>
        <source>Αίγυπτος - Eg</source>
        <translation>Egypt - Eg</translation>
    </message>
    <message>
        <source>Λιβύη - Ly</source>
        <translation>Libya - Ly</translation>
    </message>
    <message>
        <source>Ιορδανία - Jo</source>
        <translation>Jordan - Jo</translation>
    </message>
    <message>
        <source>Ιράν - Ir</source>
        <translation>Iran - Ir</translation>
    </message>
    <message>
        <source>Κουβέιτ - Kw</source>
        <translation>Kuwait - Kw</translation>
    </message>
    <message>
        <source>Σαουδική Αραβία - Sa</source>
        <translation>Saudi Arabia - Sa</translation>
    </message>
    <message>
        <source>Ηνωμένα Αραβικά Εμιράτα - Ae</source>
        <translation>United Arab Emirates - Ae</translation>
    </message>
    <message>
        <source>Φινλανδία - Fi</source>
        <translation>Finland - Fi</translation>
    </message>
    <message>
        <source>Κίνα - Cn</source>
        <translation>China - Cn</translation>
    </message>
    <message>
        <source>Νορβηγία - No</source>
        <translation>Norway - No</translation>
    </message>
    <message>
        <source>Ισραήλ - Il</source>
        <translation>Israel - Il</translation>
    </message>
    <message>
        <source>Σουηδία - Se</source>
        <translation>Sweden - Se</translation>
    </message>
    <message>
        <source>Γουατεμάλα - Gt</source>
        <translation>Guatemala - Gt</translation>
    </message>
    <message>
        <source>Ελ Σαλβαδόρ - Sv</source>
        <translation>El Salvador - Sv</translation>
    </message>
    <message>
        <source>Ονδούρα - Hn</source>
        <translation>Honduras - Hn</translation>
    </message>
    <message>
        <source>Νικαράγουα - Ni</source>
        <translation>Nicaragua - Ni</translation>
    </message>
    <message>
        <source>Κόστα Ρίκα - Cr</source>
        <translation>Costa Rica - Cr</translation>
    </message>
    <message>
        <source>Παναμάς - Pa</source>
        <translation>Panama - Pa</translation>
    </message>
    <message>
        <source>Δομινικανή Δημοκρατία - Do</source>
        <translation>Dominican Republic - Do</translation>
    </message>
    <message>
        <source>Μεξικό - Mx</source>
        <translation>Mexico - Mx</translation>
    </message>
    <message>
        <source>Βενεζουέλα - Ve</source>
        <translation>Venezuela - Ve</translation>
    </message>
    <message>
        <source>Ελβετία - Ch</source>
        <translation>Switzerland - Ch</translation>
    </message>
    <message>
        <source>Κολομβία - Co</source>
        <translation>Colombia - Co</translation>
    </message>
    <message>
        <source>Ουρουγουάη - Uy</source>
        <translation>Uruguay - Uy</translation>
    </message>
    <message>
        <source>Περού - Pe</source>
        <translation>Peru - Pe</translation>
    </message>
    <message>
        <source>Βολιβία - Bo</source>
        <translation>Bolivia - Bo</translation>
    </message>
    <message>
        <source>Αργεντινή - Ar</source>
        <translation>Argentina - Ar</translation>
    </message>
    <message>
        <source>Χιλή - Ch</source>
        <translation>Chile - Ch</translation>
    </message>
    <message>
        <source>Παραγουάη - Py</source>
        <translation>Paraguay - Py</translation>
    </message>
    <message>
        <source>Ισημερινός - Ec</source>
        <translation>Ecuador - Ec</translation>
    </message>
    <message>
        <source>Βραζιλία - Br</source>
        <translation>Brazil - Br</translation>
    </message>
    <message>
        <source>Ιταλία - It</source>
        <translation>Italy - It</translation>
    </message>
    <message>
        <source>Ισπανία - Es</source>
        <translation>Spain - Es</translation>
    </message>
    <message>
        <source>Κούβα - Cu</source>
        <translation>Cuba - Cu</translation>
    </message>
    <message>
        <source>Σλοβακία - Sk</source>
        <translation>Slovakia - Sk</translation>
    </message>
    <message>
        <source>Τσεχία - Cz</source>
        <translation>Czechia - Cz</translation>
    </message>
    <message>
        <source>Σερβία - Rs</source>
        <translation>Serbia - Rs</translation>
    </message>
    <message>
        <source>Βόρεια Κορέα - Kp</source>
        <translation>North Korea - Kp</translation>
    </message>
    <message>
        <source>Τουρκία - Tr</source>
        <translation>Turkey - Tr</translation>
    </message>
    <message>
        <source>Ολλανδία - Nl</source>
        <translation>Netherlands - Nl</translation>
    </message>
    <message>
        <source>Νότια Κορέα - Kr</source>
        <translation>South Korea - Kr</translation>
    </message>
    <message>
        <source>Ταϊλάνδη - Th</source>
        <translation>Thailand - Th</translation>
    </message>
    <message>
        <source>Σιγκαπούρη - Sg</source>
        <translation>Singapore - Sg</translation>
    </message>
    <message>
        <source>Ινδία - In</source>
        <translation>India - In</translation>
    </message>
    <message>
        <source>Βιετνάμ - Vn</source>
        <translation>Vietnam - Vn</translation>
    </message>
    <message>
        <source>Ινδονησία - Id</source>
        <translation>Indonesia - Id</translation>
    </message>
    <message>
        <source>Αυστρία - At</source>
        <translation>Austria - At</translation>
    </message>
    <message>
        <source>Αυστραλία - Au</source>
        <translation>Australia - Au</translation>
    </message>
    <message>
        <source>Νέα Ζηλανδία - Nz</source>
        <translation>New Zealand - Nz</translation>
    </message>
    <message>
        <source>Μαλαισία - My</source>
        <translation>Malaysia - My</translation>
    </message>
    <message>
        <source>Μακάο - Mο</source>
        <translation>Macao - Mο</translation>
    </message>
    <message>
        <source>Περιοδικά-Εφημερίδες (ISSN)</source>
        <translation>Periodicals-Newspapers (ISSN)</translation>
    </message>
    <message>
        <source>Βιβλία (ISBN)</source>
        <translation>Books (ISBN)</translation>
    </message>
    <message>
        <source> (ISMN)</source>
        <translation> (ISMN)</translation>
    </message>
    <message>
        <source>Επιστροφές</source>
        <translation>Returns</translation>
    </message>
    <message>
        <source>Αξιακά κουπόνια</source>
        <translation>Value coupons</translation>
    </message>
    <message>
        <source>Κουπόνια</source>
        <translation>Coupons</translation>
    </message>
</context>
<context>
    <name>DbServices</name>
    <message>
        <source>Το αρχείο αντιγράφου ασφαλείας δεν μπορεί να είναι το ίδιο το αρχείο της βάσης:<byte value="xd"/>
</source>
        <translation>The backup file cannot be the database file itself:<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>Σφάλμα κατά την ανακατασκευή της βάσης</source>
        <translation>Error while rebuilding the database</translation>
    </message>
    <message>
        <source>Το αντίγραφο ασφαλείας δεν δημιουργήθηκε:<byte value="xd"/>
</source>
        <translation>The backup was not made:<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>Ελέγξτε ότι ο φάκελος υπάρχει και ότι ο διακομιστής της βάσης μπορεί να γράψει σε αυτόν.</source>
        <translation>Check that the folder exists and that the database server can write to it.</translation>
    </message>
</context>
<context>
    <name>DiskSpace</name>
    <message>
        <source>Ο χώρος του δίσκου όπου βρίσκεται η βάση εξαντλείται. Θέλετε να συνεχίσετε με το Backup;</source>
        <translation>The disk holding the database is running out of space. Continue with the backup?</translation>
    </message>
</context>
<context>
    <name>EConvertError</name>
    <message>
        <source>Μη έγκυρος ακέραιος αριθμός: %1</source>
        <translation>Invalid integer: %1</translation>
    </message>
    <message>
        <source>Μη έγκυρο δεκαεξαδικό ψηφίο: %1</source>
        <translation>Invalid hexadecimal digit: %1</translation>
    </message>
</context>
<context>
    <name>IBError</name>
    <message>
        <source>Η εγγραφή υπάρχει στο αρχείο</source>
        <translation>The record already exists</translation>
    </message>
    <message>
        <source>Δεν έχει ορισθεί τιμή στο πεδίο </source>
        <translation>No value has been set for the field </translation>
    </message>
    <message>
        <source>Η εγγραφή σχετίζεται με άλλες εγγραφές</source>
        <translation>The record is related to other records</translation>
    </message>
</context>
<context>
    <name>ImgLib</name>
    <message>
        <source>Λανθασμένο format Εικόνας</source>
        <translation>Wrong picture format</translation>
    </message>
</context>
<context>
    <name>MainMenus</name>
    <message>
        <source>Είδη</source>
        <translation>Items</translation>
    </message>
    <message>
        <source>Απογραφή Χρήσης</source>
        <translation>Opening Inventory</translation>
    </message>
    <message>
        <source>Φυσική Απογραφή</source>
        <translation>Physical Inventory</translation>
    </message>
    <message>
        <source>Φυσική Απογραφή / Ημερομηνία</source>
        <translation>Physical Inventory / Date</translation>
    </message>
    <message>
        <source>Price Checker - Έλεγχος τιμής</source>
        <translation>Price Checker</translation>
    </message>
    <message>
        <source>Ανανέωση (Εισαγωγή) Ειδών</source>
        <translation>Item Refresh (Import)</translation>
    </message>
    <message>
        <source>Μαζική μεταβολή τιμών λιανικής</source>
        <translation>Mass Retail Price Change</translation>
    </message>
    <message>
        <source>Ανανέωση (Εισαγωγή) Ειδών από Φορ. Τερματικά</source>
        <translation>Item Refresh (Import) from Handhelds</translation>
    </message>
    <message>
        <source>Ενημέρωση Ζυγιστικών</source>
        <translation>Scales Update</translation>
    </message>
    <message>
        <source>Ενημέρωση Ταμειακών</source>
        <translation>Cash Registers Update</translation>
    </message>
    <message>
        <source>Ενημέρωση Φορ. Τερματικών</source>
        <translation>Handhelds Update</translation>
    </message>
    <message>
        <source>Ενημέρωση Τερμ. Παραγγελίας</source>
        <translation>Order Terminals Update</translation>
    </message>
    <message>
        <source>Λίστες Τιμών</source>
        <translation>Price Lists</translation>
    </message>
    <message>
        <source>Μαζική αλλαγή τιμών πώλησης</source>
        <translation>Mass Sales Price Change</translation>
    </message>
    <message>
        <source>Μαζική αλλαγή στοιχείων αποθήκης</source>
        <translation>Mass Stock Data Change</translation>
    </message>
    <message>
        <source>Ανανέωση (Εισαγωγή) Ειδών από Κεντρικό</source>
        <translation>Item Refresh (Import) from Head Office</translation>
    </message>
    <message>
        <source>Υπόλοιπο Αποθήκης / Κατάστημα</source>
        <translation>Stock Balance / Store</translation>
    </message>
    <message>
        <source>Ανανέωση (Εξαγωγή ) Ειδών</source>
        <translation>Item Refresh (Export)</translation>
    </message>
    <message>
        <source>Μετ/σμός Παραγγελιών</source>
        <translation>Order Conversion</translation>
    </message>
    <message>
        <source>Αποστολή παραγγελίας σε προμηθευτή</source>
        <translation>Send Order to Supplier</translation>
    </message>
    <message>
        <source>Αποστολή Τριγωνικών Στοιχείων</source>
        <translation>Send Triangular Data</translation>
    </message>
    <message>
        <source>Εισαγωγή παραστατικού προμηθευτή</source>
        <translation>Import Supplier Document</translation>
    </message>
    <message>
        <source>Ανανέωση Προμηθευτών</source>
        <translation>Supplier Refresh</translation>
    </message>
    <message>
        <source>Αυτόματη Δημιουργία Barcode X/M</source>
        <translation>Automatic Colour/Size Barcodes</translation>
    </message>
    <message>
        <source>Ενημέρωση Ηλεκτρονικού Καταστήματος</source>
        <translation>E-shop Update</translation>
    </message>
    <message>
        <source>Ενημέρωση ειδών Άριστα</source>
        <translation>Arista Item Update</translation>
    </message>
    <message>
        <source>Υπόλοιπα ειδών ανά κατάστημα</source>
        <translation>Item Balances per Store</translation>
    </message>
    <message>
        <source>Αρχεία τερματικών αποθήκης</source>
        <translation>Stock Terminal Files</translation>
    </message>
    <message>
        <source>Εισαγωγή ειδών από ΟΚ Markets</source>
        <translation>Import Items from OK Markets</translation>
    </message>
    <message>
        <source>Τελευταίες Αλλαγές Τιμών</source>
        <translation>Latest Price Changes</translation>
    </message>
    <message>
        <source>Τιμοκατάλογος Ειδών</source>
        <translation>Item Price List</translation>
    </message>
    <message>
        <source>Ετικέτες Ειδών (Draft / Thermal)</source>
        <translation>Item Labels (Draft / Thermal)</translation>
    </message>
    <message>
        <source>Ετικέτες Ειδών (InkJet / LaserJet)</source>
        <translation>Item Labels (InkJet / LaserJet)</translation>
    </message>
    <message>
        <source>Είδη με πολλαπλές Τιμές/BarCode </source>
        <translation>Items with Multiple Prices/Barcodes </translation>
    </message>
    <message>
        <source>Άγνωστα Είδη</source>
        <translation>Unknown Items</translation>
    </message>
    <message>
        <source>Κόστος Προϊόντων</source>
        <translation>Product Cost</translation>
    </message>
    <message>
        <source>Τιμοκατάλογος βάσει Αγορ/κής ΜΜ</source>
        <translation>Price List by Purchase Unit</translation>
    </message>
    <message>
        <source>Ασυμφωνίες ΦΠΑ</source>
        <translation>VAT Mismatches</translation>
    </message>
    <message>
        <source>Νέα είδη</source>
        <translation>New Items</translation>
    </message>
    <message>
        <source>Ευρετήριο Ειδών</source>
        <translation>Item Index</translation>
    </message>
    <message>
        <source>Ισοζύγιο Αποθήκης</source>
        <translation>Stock Balance Sheet</translation>
    </message>
    <message>
        <source>Υπόλοιπα Ειδών</source>
        <translation>Item Balances</translation>
    </message>
    <message>
        <source>Ισοζύγιο Αποθήκης / Κωδικό κίνησης</source>
        <translation>Stock Balance Sheet / Movement Code</translation>
    </message>
    <message>
        <source>Ημερολόγιο Κίνησης</source>
        <translation>Movement Journal</translation>
    </message>
    <message>
        <source>Καρτέλα Είδους</source>
        <translation>Item Ledger</translation>
    </message>
    <message>
        <source>Κατάσταση Απογραφής</source>
        <translation>Inventory Report</translation>
    </message>
    <message>
        <source>Είδη για αναπαραγγελία</source>
        <translation>Items to Reorder</translation>
    </message>
    <message>
        <source>Χρώμα / Μέγεθος</source>
        <translation>Colour / Size</translation>
    </message>
    <message>
        <source>Υπόλοιπα</source>
        <translation>Balances</translation>
    </message>
    <message>
        <source>Ετικέτες Περφορέ ΟΚ Market</source>
        <translation>OK Market Perforated Labels</translation>
    </message>
    <message>
        <source>Εισαγωγή ειδών</source>
        <translation>Import Items</translation>
    </message>
    <message>
        <source>Ετικέτες Περφορέ</source>
        <translation>Perforated Labels</translation>
    </message>
    <message>
        <source>Ενημέρωση πωλήσεων</source>
        <translation>Sales Update</translation>
    </message>
    <message>
        <source>Εισαγωγή προσφορών (Mix &amp; Match)</source>
        <translation>Import Offers (Mix &amp; Match)</translation>
    </message>
    <message>
        <source>Εισαγωγή παραστατικών</source>
        <translation>Import Documents</translation>
    </message>
    <message>
        <source>Ενημέρωση λογιστικής</source>
        <translation>Accounting Update</translation>
    </message>
    <message>
        <source>Παραστατικά Πώλησης</source>
        <translation>Sales Documents</translation>
    </message>
    <message>
        <source>Εκκρεμή Παραστατικά</source>
        <translation>Pending Documents</translation>
    </message>
    <message>
        <source>Ημερήσια Σύνολα - Ζ</source>
        <translation>Daily Totals - Z</translation>
    </message>
    <message>
        <source>Αποδείξεις Είσπραξης</source>
        <translation>Collection Receipts</translation>
    </message>
    <message>
        <source>Παραγγελίες Πελατών</source>
        <translation>Customer Orders</translation>
    </message>
    <message>
        <source>Λιανική Πώληση</source>
        <translation>Retail Sale</translation>
    </message>
    <message>
        <source>Προσφορές - Δώρα (Mix &amp;&amp; Match)</source>
        <translation>Offers - Gifts (Mix &amp;&amp; Match)</translation>
    </message>
    <message>
        <source>Ομάδες ειδών (Mix &amp;&amp; Match)</source>
        <translation>Item Groups (Mix &amp;&amp; Match)</translation>
    </message>
    <message>
        <source>Διαχείριση Φυλλαδίου</source>
        <translation>Leaflet Management</translation>
    </message>
    <message>
        <source>Δωροεπιταγές</source>
        <translation>Gift Vouchers</translation>
    </message>
    <message>
        <source>Ενημέρωση Εμπορικής Εφαρμογής</source>
        <translation>ERP Update</translation>
    </message>
    <message>
        <source>Ενημέρωση Πωλήσεων από Ταμειακές</source>
        <translation>Sales Update from Cash Registers</translation>
    </message>
    <message>
        <source>Monitor Ταμειακών Συστημάτων</source>
        <translation>Cash Systems Monitor</translation>
    </message>
    <message>
        <source>Φορολογικοί Εκτυπωτές</source>
        <translation>Fiscal Printers</translation>
    </message>
    <message>
        <source>Αποστολή αναφορών στο Hestova</source>
        <translation>Send Reports to Hestova</translation>
    </message>
    <message>
        <source>Εξαγωγή Λογιστικών άρθρων</source>
        <translation>Export Journal Entries</translation>
    </message>
    <message>
        <source>Μαζική εξαγωγή παραστατικών</source>
        <translation>Mass Document Export</translation>
    </message>
    <message>
        <source>Κατασταση τραπεζιών</source>
        <translation>Table Status</translation>
    </message>
    <message>
        <source>ΜΥΦ</source>
        <translation>Customer/Supplier Listing</translation>
    </message>
    <message>
        <source>Ενημέρωση πωλήσεων Άριστα</source>
        <translation>Arista Sales Update</translation>
    </message>
    <message>
        <source>Ενημέρωση πωλήσεων ΟΚ</source>
        <translation>OK Sales Update</translation>
    </message>
    <message>
        <source>Εισαγωγή προσφορών (Mix &amp; Match) ΟΚ</source>
        <translation>Import OK Offers (Mix &amp; Match)</translation>
    </message>
    <message>
        <source>Kestrano Analytics</source>
        <translation>Kestrano Analytics</translation>
    </message>
    <message>
        <source>Αποστολή πωλήσεων</source>
        <translation>Send Sales</translation>
    </message>
    <message>
        <source>Εξαγωγή πωλήσεων</source>
        <translation>Export Sales</translation>
    </message>
    <message>
        <source>Monitor / Σύνολα Ταμείου </source>
        <translation>Monitor / Cash Desk Totals </translation>
    </message>
    <message>
        <source>Monitor / Σύνολο Καταστήματος</source>
        <translation>Monitor / Store Total</translation>
    </message>
    <message>
        <source>Πωλήσεων</source>
        <translation>Sales</translation>
    </message>
    <message>
        <source>Πωλήσεις / Ταμείο</source>
        <translation>Sales / Cash Desk</translation>
    </message>
    <message>
        <source>Πωλήσεις / Ημερομηνία</source>
        <translation>Sales / Date</translation>
    </message>
    <message>
        <source>Πωλήσεις / Ώρα</source>
        <translation>Sales / Hour</translation>
    </message>
    <message>
        <source>Κατάσταση Πωλήσεων</source>
        <translation>Sales Report</translation>
    </message>
    <message>
        <source>Ανάλυση ΦΠΑ Πωλήσεων</source>
        <translation>Sales VAT Analysis</translation>
    </message>
    <message>
        <source>Πωλήσεων Ειδών</source>
        <translation>Item Sales</translation>
    </message>
    <message>
        <source>Πωλήσεις Ειδών / Ημέρα</source>
        <translation>Item Sales / Day</translation>
    </message>
    <message>
        <source>Πωλήσεις / Κατηγορία</source>
        <translation>Sales / Category</translation>
    </message>
    <message>
        <source>Πωλήσεις / Φορ.Τμήμα</source>
        <translation>Sales / Tax Department</translation>
    </message>
    <message>
        <source>Πωλήσεις ειδών / ώρα</source>
        <translation>Item Sales / Hour</translation>
    </message>
    <message>
        <source>Top πωλήσεων ειδών</source>
        <translation>Top Item Sales</translation>
    </message>
    <message>
        <source>Πωλήσεις / Ομάδα ζύγισης</source>
        <translation>Sales / Weighing Group</translation>
    </message>
    <message>
        <source>Συνοδευτικά πωλήσεων</source>
        <translation>Sales Companions</translation>
    </message>
    <message>
        <source>Εισπράξεων</source>
        <translation>Collections</translation>
    </message>
    <message>
        <source>Ανάλυση Εισπράξεων / Πληρωμών</source>
        <translation>Collections / Payments Analysis</translation>
    </message>
    <message>
        <source>Εισπράξεις / Ταμείο</source>
        <translation>Collections / Cash Desk</translation>
    </message>
    <message>
        <source>Πωλητών</source>
        <translation>Sellers</translation>
    </message>
    <message>
        <source>Πωλήσεις / Πωλητή</source>
        <translation>Sales / Seller</translation>
    </message>
    <message>
        <source>Προμήθειες Πωλητών</source>
        <translation>Seller Commissions</translation>
    </message>
    <message>
        <source>TOP Πωλήσεων</source>
        <translation>TOP Sales</translation>
    </message>
    <message>
        <source>Ημερολόγιο Πωλήσεων</source>
        <translation>Sales Journal</translation>
    </message>
    <message>
        <source>Κόστος Πωληθέντων</source>
        <translation>Cost of Goods Sold</translation>
    </message>
    <message>
        <source>Κατάσταση Παραγγελιών</source>
        <translation>Orders Report</translation>
    </message>
    <message>
        <source>Οικονομική Εικόνα Καταστήματος</source>
        <translation>Store Financial Picture</translation>
    </message>
    <message>
        <source>Ημερήσιο Φύλλο Εισπράξεων / Πληρωμών</source>
        <translation>Daily Collections / Payments Sheet</translation>
    </message>
    <message>
        <source>Κάρτες Πιστότητας</source>
        <translation>Loyalty Cards</translation>
    </message>
    <message>
        <source>Αυτοτελείς Παροχές</source>
        <translation>Stand-alone Benefits</translation>
    </message>
    <message>
        <source>Παροχές Επαναληπικής Παρουσίας</source>
        <translation>Repeat Visit Benefits</translation>
    </message>
    <message>
        <source>Δημιουργία Καρτών</source>
        <translation>Create Cards</translation>
    </message>
    <message>
        <source>Μηδενισμός Πόντων / Κάρτα</source>
        <translation>Reset Points / Card</translation>
    </message>
    <message>
        <source>Εισαγωγή πόντων απο Hestova</source>
        <translation>Import Points from Hestova</translation>
    </message>
    <message>
        <source>Απεικόνιση διευθύνσεων σε χάρτη</source>
        <translation>Show Addresses on Map</translation>
    </message>
    <message>
        <source>Εκτύπωση Καρτών</source>
        <translation>Print Cards</translation>
    </message>
    <message>
        <source>Ευρετήριο Καρτών</source>
        <translation>Card Index</translation>
    </message>
    <message>
        <source>Ημερολόγιο Καρτών</source>
        <translation>Card Journal</translation>
    </message>
    <message>
        <source>Καρτέλα Κάρτας</source>
        <translation>Card Ledger</translation>
    </message>
    <message>
        <source>Πωλήσεις Ειδών / Κάρτα</source>
        <translation>Item Sales / Card</translation>
    </message>
    <message>
        <source>Παραστατικά Αγοράς</source>
        <translation>Purchase Documents</translation>
    </message>
    <message>
        <source>Αποδείξεις Πληρωμής</source>
        <translation>Payment Receipts</translation>
    </message>
    <message>
        <source>Παραγγελίες σε Προμηθευτή</source>
        <translation>Supplier Orders</translation>
    </message>
    <message>
        <source>Παραστατικά Παραγωγής</source>
        <translation>Production Documents</translation>
    </message>
    <message>
        <source>Ενημέρωση από Τερματικά Αποθηκης</source>
        <translation>Update from Stock Terminals</translation>
    </message>
    <message>
        <source>Μαζική εισαγωγή</source>
        <translation>Mass Import</translation>
    </message>
    <message>
        <source>Μαζική επεξεργασία</source>
        <translation>Mass Processing</translation>
    </message>
    <message>
        <source>Παραγγελιοδοσία</source>
        <translation>Ordering</translation>
    </message>
    <message>
        <source>Έλεγχος δελτίων παραλαβής</source>
        <translation>Goods Received Check</translation>
    </message>
    <message>
        <source>Μαζική παραγωγή</source>
        <translation>Mass Production</translation>
    </message>
    <message>
        <source>Εισαγωγή παραστατικών από ΟΚ Markets</source>
        <translation>Import Documents from OK Markets</translation>
    </message>
    <message>
        <source>Αγορές Ειδών / Ημέρα</source>
        <translation>Item Purchases / Day</translation>
    </message>
    <message>
        <source>Κατάσταση Αγορών</source>
        <translation>Purchases Report</translation>
    </message>
    <message>
        <source>Ημερολόγιο Αγορών</source>
        <translation>Purchases Journal</translation>
    </message>
    <message>
        <source>Markup τιμολογίου</source>
        <translation>Invoice Markup</translation>
    </message>
    <message>
        <source>Πελάτες</source>
        <translation>Customers</translation>
    </message>
    <message>
        <source>Κινήσεις Πελατών</source>
        <translation>Customer Transactions</translation>
    </message>
    <message>
        <source>Μαζικές Εισπράξης</source>
        <translation>Mass Collections</translation>
    </message>
    <message>
        <source>Ανανέωση Πελατών</source>
        <translation>Customer Refresh</translation>
    </message>
    <message>
        <source>Εξαγωγή πελατών</source>
        <translation>Export Customers</translation>
    </message>
    <message>
        <source>Ανανέωση βασικών στοιχείων από ΑΦΜ</source>
        <translation>Refresh Basic Data by Tax Number</translation>
    </message>
    <message>
        <source>Ευρετήριο Πελατών</source>
        <translation>Customer Index</translation>
    </message>
    <message>
        <source>Ισοζύγιο Πελατών</source>
        <translation>Customer Balance Sheet</translation>
    </message>
    <message>
        <source>Υπόλοιπα Πελατών</source>
        <translation>Customer Balances</translation>
    </message>
    <message>
        <source>Ημερολόγιο</source>
        <translation>Journal</translation>
    </message>
    <message>
        <source>Αναλυτικό Ισοζύγιο</source>
        <translation>Detailed Balance Sheet</translation>
    </message>
    <message>
        <source>Καρτέλα Πελάτη</source>
        <translation>Customer Ledger</translation>
    </message>
    <message>
        <source>Ανάλυση Οικονομικών Περιόδων</source>
        <translation>Financial Periods Analysis</translation>
    </message>
    <message>
        <source>Υπολοιπα Πελατών / Ημερομηνία</source>
        <translation>Customer Balances / Date</translation>
    </message>
    <message>
        <source>Στατιστική Τζίρου Πελατών</source>
        <translation>Customer Turnover Statistics</translation>
    </message>
    <message>
        <source>Προμηθευτές</source>
        <translation>Suppliers</translation>
    </message>
    <message>
        <source>Κινήσεις Προμηθευτών</source>
        <translation>Supplier Transactions</translation>
    </message>
    <message>
        <source>Μαζικές Πληρωμές</source>
        <translation>Mass Payments</translation>
    </message>
    <message>
        <source>Τιμοκατάλογος</source>
        <translation>Price List</translation>
    </message>
    <message>
        <source>Προσφορές</source>
        <translation>Offers</translation>
    </message>
    <message>
        <source>Ευρετήριο Προμηθευτών</source>
        <translation>Supplier Index</translation>
    </message>
    <message>
        <source>Ισοζύγιο Προμηθευτών</source>
        <translation>Supplier Balance Sheet</translation>
    </message>
    <message>
        <source>Υπόλοιπα Προμηθευτών</source>
        <translation>Supplier Balances</translation>
    </message>
    <message>
        <source>Καρτέλα Προμηθευτή</source>
        <translation>Supplier Ledger</translation>
    </message>
    <message>
        <source>Υπόλοιπα Προμηθευτών / Ημερομηνία</source>
        <translation>Supplier Balances / Date</translation>
    </message>
    <message>
        <source>Στατιστική Τζίρου Προμηθευτών</source>
        <translation>Supplier Turnover Statistics</translation>
    </message>
    <message>
        <source>Λογαριασμοί Εξόδων</source>
        <translation>Expense Accounts</translation>
    </message>
    <message>
        <source>Παραστατικά Εξόδων</source>
        <translation>Expense Documents</translation>
    </message>
    <message>
        <source>Απογραφή Χρήσης Εξόδων</source>
        <translation>Opening Expense Balances</translation>
    </message>
    <message>
        <source>Λογαριασμοί Εσόδων</source>
        <translation>Income Accounts</translation>
    </message>
    <message>
        <source>Παραστατικά Εσόδων</source>
        <translation>Income Documents</translation>
    </message>
    <message>
        <source>Απογραφή Χρήσης Εσόδων</source>
        <translation>Opening Income Balances</translation>
    </message>
    <message>
        <source>Ημερήσιο Φύλλο Λογαριασμών</source>
        <translation>Daily Accounts Sheet</translation>
    </message>
    <message>
        <source>Ισοζύγιο</source>
        <translation>Balance Sheet</translation>
    </message>
    <message>
        <source>Υπόλοιπα Λογαριασμού</source>
        <translation>Account Balances</translation>
    </message>
    <message>
        <source>Ταμεία</source>
        <translation>Cash Desks</translation>
    </message>
    <message>
        <source>Σύνολα Χειριστών</source>
        <translation>Operator Totals</translation>
    </message>
    <message>
        <source>Συνολα Ταμείων</source>
        <translation>Cash Desk Totals</translation>
    </message>
    <message>
        <source>Σύνολα καταστήματος</source>
        <translation>Store Totals</translation>
    </message>
    <message>
        <source>Καταθέσεις Μετρητών (Συρτάρι)</source>
        <translation>Cash Deposits (Drawer)</translation>
    </message>
    <message>
        <source>Αναλήψεις Μετρητών (Συρτάρι)</source>
        <translation>Cash Withdrawals (Drawer)</translation>
    </message>
    <message>
        <source>Ημερήσιο Κλείσιμο Ταμειακών Συστημάτων</source>
        <translation>Daily Closing of Cash Systems</translation>
    </message>
    <message>
        <source>Άγνωστα BarCodes</source>
        <translation>Unknown Barcodes</translation>
    </message>
    <message>
        <source>Καταστήματα</source>
        <translation>Stores</translation>
    </message>
    <message>
        <source>Τζίρος Καταστημάτων</source>
        <translation>Store Turnover</translation>
    </message>
    <message>
        <source>Ενημέρωση Υποκαταστημάτων</source>
        <translation>Branch Update</translation>
    </message>
    <message>
        <source>Χρονοπρογραμματισμός Ενημερώσεων</source>
        <translation>Update Scheduling</translation>
    </message>
    <message>
        <source>Ανάλυση Πωλήσεων Καταστημάτων</source>
        <translation>Store Sales Analysis</translation>
    </message>
    <message>
        <source>Κατάσταση τραπεζιών</source>
        <translation>Table Status</translation>
    </message>
    <message>
        <source>Αποστολή Μηνύματος</source>
        <translation>Send Message</translation>
    </message>
    <message>
        <source>Αποστολή παραστατικών</source>
        <translation>Send Documents</translation>
    </message>
    <message>
        <source>Αποστολή χαρακτηρισμών εξόδων</source>
        <translation>Send Expense Classifications</translation>
    </message>
    <message>
        <source>Αποστολή χαρακτηρισμών εσόδων</source>
        <translation>Send Income Classifications</translation>
    </message>
    <message>
        <source>Αναζήτηση ηλεκτρονικών βιβλίων</source>
        <translation>Search Electronic Books</translation>
    </message>
    <message>
        <source>Εργασία αποστολής παραστατικών στην ΑΑΔΕ</source>
        <translation>Document Transmission Job to the Tax Authority</translation>
    </message>
    <message>
        <source>Ηλεκτρονική τιμολόγηση</source>
        <translation>Electronic Invoicing</translation>
    </message>
    <message>
        <source>Αποθήκη</source>
        <translation>Stock</translation>
    </message>
    <message>
        <source>Εργασίες</source>
        <translation>Jobs</translation>
    </message>
    <message>
        <source>Εκτυπώσεις</source>
        <translation>Reports</translation>
    </message>
    <message>
        <source>OK Markets </source>
        <translation>OK Markets </translation>
    </message>
    <message>
        <source>Πωλήσεις</source>
        <translation>Sales</translation>
    </message>
    <message>
        <source>Αγορές</source>
        <translation>Purchases</translation>
    </message>
    <message>
        <source>Λογαριασμοί</source>
        <translation>Accounts</translation>
    </message>
    <message>
        <source>Εστίαση</source>
        <translation>Food Service</translation>
    </message>
    <message>
        <source>Ηλεκτρονικά βιβλία</source>
        <translation>Electronic books</translation>
    </message>
    <message>
        <source>Υπολογιστής</source>
        <translation>Calculator</translation>
    </message>
    <message>
        <source>Επιλογή εκτύπωσης</source>
        <translation>Choose report</translation>
    </message>
    <message>
        <source>Βοηθητικά</source>
        <translation>Utilities</translation>
    </message>
    <message>
        <source>Περιφερειακά</source>
        <translation>Peripherals</translation>
    </message>
    <message>
        <source>Παράμετροι Συστημάτων  POS</source>
        <translation>POS System Parameters</translation>
    </message>
    <message>
        <source>Είδη Αποθήκης</source>
        <translation>Stock Items</translation>
    </message>
    <message>
        <source>Ενημέρωση Ζυγών</source>
        <translation>Scale Update</translation>
    </message>
    <message>
        <source>Ενημέρωση Φορητών Τερματικών</source>
        <translation>Handheld Terminal Update</translation>
    </message>
    <message>
        <source>Εισαγωγή Πωλήσεων από Ταμειακές</source>
        <translation>Import Sales from Cash Registers</translation>
    </message>
    <message>
        <source>Loyalty</source>
        <translation>Loyalty</translation>
    </message>
    <message>
        <source>Ενότητες</source>
        <translation>Modules</translation>
    </message>
    <message>
        <source>Αλλαγή Χρήστη</source>
        <translation>Change User</translation>
    </message>
    <message>
        <source>Αλλαγή Ημερομηνίας</source>
        <translation>Change Date</translation>
    </message>
    <message>
        <source>&amp;Έξοδος</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>Δεν έχει γίνει είσοδος σε χρήση<byte value="xd"/>
 -Δημιουργία χρήσης &quot;Παράμετροι/Χρήσεις/Χρήσεις-Περίοδοι&quot;<byte value="xd"/>
 -Είσοδος σε χρήση &quot;Ενότητες/Αλλαγή Ημερομηνίας&quot;</source>
        <translation>No fiscal year has been entered</translation>
    </message>
    <message>
        <source>&amp;Παράμετροι</source>
        <translation>&amp;Parameters</translation>
    </message>
    <message>
        <source>Εφαρμογής</source>
        <translation>Application</translation>
    </message>
    <message>
        <source>Γενικές</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Κατηγορίες ΦΠΑ</source>
        <translation>VAT Categories</translation>
    </message>
    <message>
        <source>Κατηγορίες BarCode</source>
        <translation>Barcode Categories</translation>
    </message>
    <message>
        <source>Αποθηκευτικοί Χώροι</source>
        <translation>Warehouses</translation>
    </message>
    <message>
        <source>Υποκαταστήματα</source>
        <translation>Branches</translation>
    </message>
    <message>
        <source>Παράμετροι Α.Α.Δ.Ε.</source>
        <translation>Tax Authority Parameters</translation>
    </message>
    <message>
        <source>Ρυθμίσεις λογαριασμού email</source>
        <translation>E-mail Account Settings</translation>
    </message>
    <message>
        <source>Επικοινωνία Skype</source>
        <translation>Skype Communication</translation>
    </message>
    <message>
        <source>Ηλεκτρονικό Κατάστημα</source>
        <translation>E-shop</translation>
    </message>
    <message>
        <source>Ρυθμίσεις Χάρτη</source>
        <translation>Map Settings</translation>
    </message>
    <message>
        <source>Ρυθμίσεις FTP Client</source>
        <translation>FTP Client Settings</translation>
    </message>
    <message>
        <source>Ρυθμίσεις παραγγελιοδοσίας</source>
        <translation>Ordering Settings</translation>
    </message>
    <message>
        <source>Ρυθμίσεις Κεντρικού</source>
        <translation>Head Office Settings</translation>
    </message>
    <message>
        <source>Σχεδιασμός Εκτυπώσεων</source>
        <translation>Report Design</translation>
    </message>
    <message>
        <source>Ρυθμίσεις ΜΥΦ</source>
        <translation>Listing Settings</translation>
    </message>
    <message>
        <source>Στοιχεία Καταστήματος</source>
        <translation>Store Details</translation>
    </message>
    <message>
        <source>Εκτυπώσεων</source>
        <translation>Printing</translation>
    </message>
    <message>
        <source>Εκτυπωτές</source>
        <translation>Printers</translation>
    </message>
    <message>
        <source>Σχεδίαση Φορμών (Draft / Thermal)</source>
        <translation>Form Design (Draft / Thermal)</translation>
    </message>
    <message>
        <source>Αποθήκης</source>
        <translation>Stock</translation>
    </message>
    <message>
        <source>Ειδικές Παράμετροι</source>
        <translation>Special Parameters</translation>
    </message>
    <message>
        <source>Πίνακας Κατηγοριών Ειδών</source>
        <translation>Item Category Table</translation>
    </message>
    <message>
        <source>Κατηγορίες Ειδών</source>
        <translation>Item Categories</translation>
    </message>
    <message>
        <source>Φορολογικά Τμήματα</source>
        <translation>Tax Departments</translation>
    </message>
    <message>
        <source>Μονάδες Μέτρησης</source>
        <translation>Units of Measure</translation>
    </message>
    <message>
        <source>Μονάδες Συσχέτισης</source>
        <translation>Related Units</translation>
    </message>
    <message>
        <source>Κατηγορίες Ζύγισης</source>
        <translation>Weighing Categories</translation>
    </message>
    <message>
        <source>Ομάδες Ζύγισης</source>
        <translation>Weighing Groups</translation>
    </message>
    <message>
        <source>Σχεδίαση Φορμών (InkJet / LaserJet)</source>
        <translation>Form Design (InkJet / LaserJet)</translation>
    </message>
    <message>
        <source>Τιμοκατάλογοι Πελατών</source>
        <translation>Customer Price Lists</translation>
    </message>
    <message>
        <source>Σχεδιαση Φορμών ΟΚ Markets</source>
        <translation>OK Markets Form Design</translation>
    </message>
    <message>
        <source>Κωδικοί CPV</source>
        <translation>CPV Codes</translation>
    </message>
    <message>
        <source>Μεγεθολόγιο</source>
        <translation>Size Scales</translation>
    </message>
    <message>
        <source>Αντιστοίχιση Μεγεθολογίου - Barcode</source>
        <translation>Size Scale - Barcode Mapping</translation>
    </message>
    <message>
        <source>Χρωματολόγιο</source>
        <translation>Colour Palettes</translation>
    </message>
    <message>
        <source>Αυτόματη Δημιουργία Barcode</source>
        <translation>Automatic Barcodes</translation>
    </message>
    <message>
        <source>Παράμετροι</source>
        <translation>Parameters</translation>
    </message>
    <message>
        <source>Ομάδες Τερματικών</source>
        <translation>Terminal Groups</translation>
    </message>
    <message>
        <source>Πρόσθετα / Παραλλαγές</source>
        <translation>Extras / Variations</translation>
    </message>
    <message>
        <source>Τμήματα Προετοιμασίας</source>
        <translation>Preparation Departments</translation>
    </message>
    <message>
        <source>Προετοιμασία / Κατηγορία</source>
        <translation>Preparation / Category</translation>
    </message>
    <message>
        <source>Παραμετροποίηση Παραγγελιοληψίας</source>
        <translation>Order Taking Set-up</translation>
    </message>
    <message>
        <source>Λογαριασμών</source>
        <translation>Accounts</translation>
    </message>
    <message>
        <source>Πίνακας Επαγγελμάτων</source>
        <translation>Professions Table</translation>
    </message>
    <message>
        <source>Ειδικές Παράμετροι Πελατών</source>
        <translation>Customer Special Parameters</translation>
    </message>
    <message>
        <source>Πίνακας Κατηγοριών Πελατών</source>
        <translation>Customer Category Table</translation>
    </message>
    <message>
        <source>Κατηγορίες Πελατών</source>
        <translation>Customer Categories</translation>
    </message>
    <message>
        <source>Ειδικές Παράμετροι Προμηθευτών</source>
        <translation>Supplier Special Parameters</translation>
    </message>
    <message>
        <source>Πίνακας Κατηγοριών Προμηθευτών</source>
        <translation>Supplier Category Table</translation>
    </message>
    <message>
        <source>Κατηγορίες Προμηθευτών</source>
        <translation>Supplier Categories</translation>
    </message>
    <message>
        <source>Τιμοκατάλογος Προμηθευτών</source>
        <translation>Supplier Price List</translation>
    </message>
    <message>
        <source>Προσφορές Προμηθευτών</source>
        <translation>Supplier Offers</translation>
    </message>
    <message>
        <source>Παραστατικών</source>
        <translation>Documents</translation>
    </message>
    <message>
        <source>Σειρές Παραστατικών</source>
        <translation>Document Series</translation>
    </message>
    <message>
        <source>Παράμετροι Παραστατικών</source>
        <translation>Document Parameters</translation>
    </message>
    <message>
        <source>Παράμετροι Πωλήσεων</source>
        <translation>Sales Parameters</translation>
    </message>
    <message>
        <source>Παράμετροι Αγορών</source>
        <translation>Purchase Parameters</translation>
    </message>
    <message>
        <source>Παράμετροι Παραγωγής</source>
        <translation>Production Parameters</translation>
    </message>
    <message>
        <source>Παράμετροι Εντατικής Λιανικής</source>
        <translation>Intensive Retail Parameters</translation>
    </message>
    <message>
        <source>Παράμετροι Πωλήσεων από Ταμειακές</source>
        <translation>Cash Register Sales Parameters</translation>
    </message>
    <message>
        <source>Τρόπος Πληρωμής</source>
        <translation>Payment Method</translation>
    </message>
    <message>
        <source>Τρόπος Αποστολής</source>
        <translation>Shipping Method</translation>
    </message>
    <message>
        <source>Τρόποι (Τύποι) Πληρωμής</source>
        <translation>Payment Types</translation>
    </message>
    <message>
        <source>Τράπεζες</source>
        <translation>Banks</translation>
    </message>
    <message>
        <source>Τραπεζικές Κάρτες</source>
        <translation>Bank Cards</translation>
    </message>
    <message>
        <source>Μεταφορείς/Διανομείς</source>
        <translation>Carriers/Couriers</translation>
    </message>
    <message>
        <source>Σκοπός Διακίνησης</source>
        <translation>Purpose of Dispatch</translation>
    </message>
    <message>
        <source>Σχόλια παραστατικών</source>
        <translation>Document Comments</translation>
    </message>
    <message>
        <source>Κινήσεις συρταριού</source>
        <translation>Drawer Movements</translation>
    </message>
    <message>
        <source>Point Of Sales</source>
        <translation>Point Of Sales</translation>
    </message>
    <message>
        <source>Ομάδες POS</source>
        <translation>POS Groups</translation>
    </message>
    <message>
        <source>Virtual Keys</source>
        <translation>Virtual Keys</translation>
    </message>
    <message>
        <source>Ειδικές Εργασίες POS</source>
        <translation>POS Special Jobs</translation>
    </message>
    <message>
        <source>Φορολογικά Στοιχεία POS</source>
        <translation>POS Tax Data</translation>
    </message>
    <message>
        <source>Δικαιώματα Χειριστών POS</source>
        <translation>POS Operator Rights</translation>
    </message>
    <message>
        <source>Παράμετροι POS</source>
        <translation>POS Parameters</translation>
    </message>
    <message>
        <source>Τρόποι Είσπραξης POS</source>
        <translation>POS Collection Methods</translation>
    </message>
    <message>
        <source>Παράμετροι Λιανικής POS</source>
        <translation>POS Retail Parameters</translation>
    </message>
    <message>
        <source>Τύποι Συναλλαγής</source>
        <translation>Transaction Types</translation>
    </message>
    <message>
        <source>Αναλήψεις/Καταθέσεις Συρταριού</source>
        <translation>Drawer Withdrawals/Deposits</translation>
    </message>
    <message>
        <source>Φορείς Πληρωμής</source>
        <translation>Payment Providers</translation>
    </message>
    <message>
        <source>Εκπτώσεις Συνόλων</source>
        <translation>Total Discounts</translation>
    </message>
    <message>
        <source>Νομίσματα - Ισοτιμίες</source>
        <translation>Currencies - Rates</translation>
    </message>
    <message>
        <source>Χαρτονομίσματα - Κέρματα</source>
        <translation>Notes - Coins</translation>
    </message>
    <message>
        <source>Πωλητές</source>
        <translation>Sellers</translation>
    </message>
    <message>
        <source>Προμήθειες πωλητών</source>
        <translation>Seller Commissions</translation>
    </message>
    <message>
        <source>Ταμιακών</source>
        <translation>Cash Registers</translation>
    </message>
    <message>
        <source>Τερματικών Αποθήκης</source>
        <translation>Stock Terminals</translation>
    </message>
    <message>
        <source>Παράμετροι </source>
        <translation>Parameters </translation>
    </message>
    <message>
        <source>Φόρμες Καρτών</source>
        <translation>Card Forms</translation>
    </message>
    <message>
        <source>Κατηγορίες καρτών</source>
        <translation>Card Categories</translation>
    </message>
    <message>
        <source>Τριγωνικής Συναλλαγής</source>
        <translation>Triangular Transaction</translation>
    </message>
    <message>
        <source>Ρυθμίσεις ηλεκτρονικών βιβλίων ΑΑΔΕ</source>
        <translation>Tax Authority Electronic Books Settings</translation>
    </message>
    <message>
        <source>Βάρδιες</source>
        <translation>Shifts</translation>
    </message>
    <message>
        <source>Ρυθμίσεις παρόχου</source>
        <translation>Provider Settings</translation>
    </message>
    <message>
        <source>Περιφερειακές Συνδέσεις</source>
        <translation>Peripheral Connections</translation>
    </message>
    <message>
        <source>Ταμιακές Μηχανές</source>
        <translation>Cash Registers</translation>
    </message>
    <message>
        <source>Ζυγιστικές Μηχανές</source>
        <translation>Scales</translation>
    </message>
    <message>
        <source>Point of Sales</source>
        <translation>Point of Sales</translation>
    </message>
    <message>
        <source>Φορητά Τερματικά Εστίασης</source>
        <translation>Food Service Handhelds</translation>
    </message>
    <message>
        <source>Φορητά Τερματικά Αποθήκης</source>
        <translation>Stock Handhelds</translation>
    </message>
    <message>
        <source>Τερματικά Παραγγελιών</source>
        <translation>Order Terminals</translation>
    </message>
    <message>
        <source>Ηλεκτρονικές Ετικέτες (ESL)</source>
        <translation>Electronic Shelf Labels (ESL)</translation>
    </message>
    <message>
        <source>Τερματικά Δικτύων</source>
        <translation>Network Terminals</translation>
    </message>
    <message>
        <source>Τερματικά Eλέγχου Tιμών</source>
        <translation>Price Check Terminals</translation>
    </message>
    <message>
        <source>Kestrano Advertiser</source>
        <translation>Kestrano Advertiser</translation>
    </message>
    <message>
        <source>Kestrano Store Server</source>
        <translation>Kestrano Store Server</translation>
    </message>
    <message>
        <source>Επικοινωνία</source>
        <translation>Communication</translation>
    </message>
    <message>
        <source>Κεντρικό σύστημα (Back Office)</source>
        <translation>Head Office System (Back Office)</translation>
    </message>
    <message>
        <source>Αντιστοίχιση Παραστατικών</source>
        <translation>Document Mapping</translation>
    </message>
    <message>
        <source>Σχεδίαση Import</source>
        <translation>Import Design</translation>
    </message>
    <message>
        <source>Ascii Import</source>
        <translation>Ascii Import</translation>
    </message>
    <message>
        <source>Import Γραμμών Παραστατικών / Ascii</source>
        <translation>Document Lines Import / Ascii</translation>
    </message>
    <message>
        <source>Import Γραμμών Παραστατικών / Excel</source>
        <translation>Document Lines Import / Excel</translation>
    </message>
    <message>
        <source>Import Φυλλαδίου / Excel</source>
        <translation>Leaflet Import / Excel</translation>
    </message>
    <message>
        <source>Import Γραμμών Παραστατικών / Μασούτη</source>
        <translation>Document Lines Import / Masoutis</translation>
    </message>
    <message>
        <source>Import Γραμμών Παραστατικών / Φορητό τερματικό</source>
        <translation>Document Lines Import / Handheld</translation>
    </message>
    <message>
        <source>Παράμετροι Αριστα</source>
        <translation>Arista Parameters</translation>
    </message>
    <message>
        <source>Παράμετροι ΟΚ Markets</source>
        <translation>OK Markets Parameters</translation>
    </message>
    <message>
        <source>Κεντρικού</source>
        <translation>Head Office</translation>
    </message>
    <message>
        <source>Επιλογή Πεδίων Αποθήκης</source>
        <translation>Stock Field Selection</translation>
    </message>
    <message>
        <source>Συνδέσεις Λογιστικής</source>
        <translation>Accounting Links</translation>
    </message>
    <message>
        <source>Γενικές Παράμετροι</source>
        <translation>General Parameters</translation>
    </message>
    <message>
        <source>Συναλλασσόμενοι</source>
        <translation>Trading Parties</translation>
    </message>
    <message>
        <source>ΦΠΑ</source>
        <translation>VAT</translation>
    </message>
    <message>
        <source>&amp;Χρήστες</source>
        <translation>&amp;Users</translation>
    </message>
    <message>
        <source>Διαχειριστής</source>
        <translation>Supervisor</translation>
    </message>
    <message>
        <source>Ομάδες Χρηστών</source>
        <translation>User Groups</translation>
    </message>
    <message>
        <source>&amp;Δικαιώματα</source>
        <translation>&amp;Rights</translation>
    </message>
    <message>
        <source>Δεδομένα Συναλλασσoμένων (GDPR)</source>
        <translation>Trading Party Data (GDPR)</translation>
    </message>
    <message>
        <source>&amp;Ενεργοί Χρήστες</source>
        <translation>&amp;Active Users</translation>
    </message>
    <message>
        <source>Δικαιώματα χρηστών Kestrano Store </source>
        <translation>Kestrano Store User Rights </translation>
    </message>
    <message>
        <source>&amp;Εμφάνιση</source>
        <translation>&amp;Display</translation>
    </message>
    <message>
        <source>Επιλογές</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>&amp;Γραμματοσειρά</source>
        <translation>&amp;Font</translation>
    </message>
    <message>
        <source>Χ&amp;ρώματα</source>
        <translation>Co&amp;lours</translation>
    </message>
    <message>
        <source>Εταιρείες</source>
        <translation>Companies</translation>
    </message>
    <message>
        <source>Στοιχεία Εταιρειών</source>
        <translation>Company Details</translation>
    </message>
    <message>
        <source>Αντιγραφή Εταιρειών</source>
        <translation>Copy Companies</translation>
    </message>
    <message>
        <source>Αλλαγή Εταιρείας</source>
        <translation>Change Company</translation>
    </message>
    <message>
        <source>Χρήσεις</source>
        <translation>Fiscal Years</translation>
    </message>
    <message>
        <source>Χρήσεις-Περίοδοι</source>
        <translation>Fiscal Years-Periods</translation>
    </message>
    <message>
        <source>Μεταφορά Υπολοίπων Αποθήκης</source>
        <translation>Carry Forward Stock Balances</translation>
    </message>
    <message>
        <source>Μεταφορά Υπολοίπων Πελατών / Προμηθευτών</source>
        <translation>Carry Forward Customer / Supplier Balances</translation>
    </message>
    <message>
        <source>Μεταφορά Υπολοίπων Προμηθευτών</source>
        <translation>Carry Forward Supplier Balances</translation>
    </message>
    <message>
        <source>Μεταφορά Κόστους Αποθήκης σε Αξία Απογραφής</source>
        <translation>Carry Stock Cost into Inventory Value</translation>
    </message>
    <message>
        <source>Διαγραφή Χρήσης</source>
        <translation>Delete Fiscal Year</translation>
    </message>
    <message>
        <source>Αρχεία</source>
        <translation>Files</translation>
    </message>
    <message>
        <source>Πληρότητα</source>
        <translation>Fill Level</translation>
    </message>
    <message>
        <source>Καθαρισμός Αρχείων</source>
        <translation>Clear Files</translation>
    </message>
    <message>
        <source>Επανακατασκευή Αρχείων</source>
        <translation>Rebuild Files</translation>
    </message>
    <message>
        <source>Έλεγχος-Διόρθωση Αρχείων</source>
        <translation>Check-Repair Files</translation>
    </message>
    <message>
        <source>Αντίγραφα Ασφαλείας (Backup)</source>
        <translation>Backups</translation>
    </message>
    <message>
        <source>Ανάκτηση Αντιγράφου Ασφαλείας (Restore)</source>
        <translation>Restore Backup</translation>
    </message>
    <message>
        <source>SQL Monitor</source>
        <translation>SQL Monitor</translation>
    </message>
    <message>
        <source>Επανενημέρωση Αποθήκης</source>
        <translation>Stock Re-update</translation>
    </message>
    <message>
        <source>Επανενημέρωση Πελατών / Προμηθευτών</source>
        <translation>Customer / Supplier Re-update</translation>
    </message>
    <message>
        <source>Επανενημέρωση Καρτών</source>
        <translation>Card Re-update</translation>
    </message>
    <message>
        <source>Επανενημέρωση ΦΠΑ κινήσεων</source>
        <translation>VAT Re-update of Transactions</translation>
    </message>
    <message>
        <source>Επανενημέρωση Τιμών Αποθήκης</source>
        <translation>Stock Price Re-update</translation>
    </message>
    <message>
        <source>Μαζική αλλαγή ΦΠΑ Αποθήκης</source>
        <translation>Mass Stock VAT Change</translation>
    </message>
    <message>
        <source>Έλεγχος κωδικών Barcode</source>
        <translation>Barcode Check</translation>
    </message>
    <message>
        <source>Πριν την ανακατασκευή θα διαγραφούν %1 τιμές και %2 είδη χωρίς έγκυρη κατηγορία ΦΠΑ ή ημερομηνία ισχύος. Να συνεχίσει;</source>
        <translation>Before the rebuild %1 prices and %2 items without a valid VAT category or validity date will be deleted. Continue?</translation>
    </message>
</context>
<context>
    <name>PriceRecalc</name>
    <message>
        <source>Κωδικός %1: %2</source>
        <translation>Code %1: %2</translation>
    </message>
</context>
<context>
    <name>PrintDestination</name>
    <message>
        <source>Η εκτύπωση δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση</source>
        <translation>Printing is not yet available in this version</translation>
    </message>
</context>
<context>
    <name>PrintVForm</name>
    <message>
        <source>Δεν έχει ορισθεί φόρμα εκτύπωσης</source>
        <translation>No print form has been defined</translation>
    </message>
</context>
<context>
    <name>ProjClss</name>
    <message>
        <source>Είδη</source>
        <translation>Items</translation>
    </message>
    <message>
        <source>Απογραφή ειδών</source>
        <translation>Item inventory</translation>
    </message>
    <message>
        <source>Φυσική Απογραφή</source>
        <translation>Physical Inventory</translation>
    </message>
    <message>
        <source>Τελευταίες Αλλαγές Τιμών</source>
        <translation>Latest Price Changes</translation>
    </message>
    <message>
        <source>Άγνωστα Είδη</source>
        <translation>Unknown Items</translation>
    </message>
    <message>
        <source>Κόστος Προϊόντων</source>
        <translation>Product Cost</translation>
    </message>
    <message>
        <source>Τιμ/γος βάσει Αγ Μον. Συσχέτισης</source>
        <translation>Price List by Purchase Related Unit</translation>
    </message>
    <message>
        <source>Λανθασμένα ΦΠΑ Αποθήκης</source>
        <translation>Wrong Stock VAT</translation>
    </message>
    <message>
        <source>Ευρετήριο Ειδών</source>
        <translation>Item Index</translation>
    </message>
    <message>
        <source>Ισοζύγιο Αποθήκης</source>
        <translation>Stock Balance Sheet</translation>
    </message>
    <message>
        <source>Υπόλοιπα Αποθήκης</source>
        <translation>Stock Balances</translation>
    </message>
    <message>
        <source>Ημερολόγιο Αποθήκης</source>
        <translation>Stock Journal</translation>
    </message>
    <message>
        <source>Κατάσταση Απογραφής</source>
        <translation>Inventory Report</translation>
    </message>
    <message>
        <source>Κατάσταση Αναπαραγγελίας</source>
        <translation>Reorder Report</translation>
    </message>
    <message>
        <source>Παραστατικά Πώλησης</source>
        <translation>Sales Documents</translation>
    </message>
    <message>
        <source>Αποδείξης Εισπραξης</source>
        <translation>Collection Receipts</translation>
    </message>
    <message>
        <source>Παραγγελίες Πελατών</source>
        <translation>Customer Orders</translation>
    </message>
    <message>
        <source>Προσφορές / Δώρα (Mix &amp; Match)</source>
        <translation>Offers / Gifts (Mix &amp; Match)</translation>
    </message>
    <message>
        <source>Ομάδες ειδών</source>
        <translation>Item groups</translation>
    </message>
    <message>
        <source>Εκπτωτικές Κάρτες</source>
        <translation>Discount Cards</translation>
    </message>
    <message>
        <source>Αυτοτελείς Παροχές</source>
        <translation>Stand-alone Benefits</translation>
    </message>
    <message>
        <source>Παροχές Επαναληπτικής Παρουσίας</source>
        <translation>Repeat Visit Benefits</translation>
    </message>
    <message>
        <source>Ημερήσιες Πωλήσεις Ταμείου</source>
        <translation>Daily Cash Desk Sales</translation>
    </message>
    <message>
        <source>Ημερήσιες Πωλήσεις Καταστήματος</source>
        <translation>Daily Store Sales</translation>
    </message>
    <message>
        <source>Ανάλυση ΦΠΑ πωλήσεων</source>
        <translation>Sales VAT analysis</translation>
    </message>
    <message>
        <source>Κατάσταση Πωλήσεων</source>
        <translation>Sales Report</translation>
    </message>
    <message>
        <source>Πωλήσεις ανά ημερομηνία</source>
        <translation>Sales per date</translation>
    </message>
    <message>
        <source>Πωλήσεις ανά Ταμείο</source>
        <translation>Sales per Cash Desk</translation>
    </message>
    <message>
        <source>Στατιστική Πωλήσεων Ειδών</source>
        <translation>Item Sales Statistics</translation>
    </message>
    <message>
        <source>Πωλήσεων / Κατηγορία Είδους</source>
        <translation>Sales / Item Category</translation>
    </message>
    <message>
        <source>Πωλήσεις Ειδών ανά Ομάδα Ζύγισης</source>
        <translation>Item Sales per Weighing Group</translation>
    </message>
    <message>
        <source>Συνοδευτικά πωλήσεων</source>
        <translation>Sales Companions</translation>
    </message>
    <message>
        <source>Ανάλυση εισπράξεων / πληρωμών</source>
        <translation>Collections / payments analysis</translation>
    </message>
    <message>
        <source>Πωλήσεις / Πωλητή</source>
        <translation>Sales / Seller</translation>
    </message>
    <message>
        <source>Προμήθειες πωλητών</source>
        <translation>Seller Commissions</translation>
    </message>
    <message>
        <source>Κόστος Πωληθέντων</source>
        <translation>Cost of Goods Sold</translation>
    </message>
    <message>
        <source>Ημερήσιο Φύλλο Συναλλαγών (Εισ.)</source>
        <translation>Daily Transactions Sheet (Inc.)</translation>
    </message>
    <message>
        <source>Κατάσταση Παραγγελιών</source>
        <translation>Orders Report</translation>
    </message>
    <message>
        <source>Ευρετήριο Καρτών</source>
        <translation>Card Index</translation>
    </message>
    <message>
        <source>Ημερήσια Κίνηση Καρτών</source>
        <translation>Daily Card Activity</translation>
    </message>
    <message>
        <source>Πωλήσεις Ειδών / Κάρτα Μέλους</source>
        <translation>Item Sales / Member Card</translation>
    </message>
    <message>
        <source>Αγορές</source>
        <translation>Purchases</translation>
    </message>
    <message>
        <source>Αποδείξεις</source>
        <translation>Receipts</translation>
    </message>
    <message>
        <source>Παραγγελίες σε Προμηθευτή</source>
        <translation>Supplier Orders</translation>
    </message>
    <message>
        <source>Παραγωγή</source>
        <translation>Production</translation>
    </message>
    <message>
        <source>Στατιστική Αγορών Ειδών</source>
        <translation>Item Purchase Statistics</translation>
    </message>
    <message>
        <source>Κατάσταση Αγορών</source>
        <translation>Purchases Report</translation>
    </message>
    <message>
        <source>Ημερολόγιο Αγορών</source>
        <translation>Purchases Journal</translation>
    </message>
    <message>
        <source>Markup Τιμολογίου</source>
        <translation>Invoice Markup</translation>
    </message>
    <message>
        <source>Πελάτες</source>
        <translation>Customers</translation>
    </message>
    <message>
        <source>Απογραφή Πελάτων (έναρξης χρήσης)</source>
        <translation>Customer Balances (start of year)</translation>
    </message>
    <message>
        <source>Μαζικές Εισπράξεις</source>
        <translation>Mass Collections</translation>
    </message>
    <message>
        <source>Ευρετήριο Πελατών</source>
        <translation>Customer Index</translation>
    </message>
    <message>
        <source>Ισοζύγιο Πελατών</source>
        <translation>Customer Balance Sheet</translation>
    </message>
    <message>
        <source>Υπόλοιπα Πελατών</source>
        <translation>Customer Balances</translation>
    </message>
    <message>
        <source>Ημερολόγιο Πελατών</source>
        <translation>Customer Journal</translation>
    </message>
    <message>
        <source>Προμηθευτές</source>
        <translation>Suppliers</translation>
    </message>
    <message>
        <source>Απογραφή Προμηθευτών (έναρξη χρ.)</source>
        <translation>Supplier Balances (start of yr.)</translation>
    </message>
    <message>
        <source>Μαζικές Πληρωμές</source>
        <translation>Mass Payments</translation>
    </message>
    <message>
        <source>Ευρετήριο Προμηθευτών</source>
        <translation>Supplier Index</translation>
    </message>
    <message>
        <source>Ισοζύγιο Προμηθευτών</source>
        <translation>Supplier Balance Sheet</translation>
    </message>
    <message>
        <source>Υπόλοιπα Προμηθευτών</source>
        <translation>Supplier Balances</translation>
    </message>
    <message>
        <source>Ημερολόγιο προμηθευτών</source>
        <translation>Supplier journal</translation>
    </message>
    <message>
        <source>Έξοδα</source>
        <translation>Expenses</translation>
    </message>
    <message>
        <source>Λογαριασμοί Έξόδων</source>
        <translation>Expense Accounts</translation>
    </message>
    <message>
        <source>Έσοδο</source>
        <translation>Income</translation>
    </message>
    <message>
        <source>Λογαριασμοί Εσόδων</source>
        <translation>Income Accounts</translation>
    </message>
    <message>
        <source>Ημερήσιο Φύλλο Συν/γών (Δαπάνες)</source>
        <translation>Daily Transactions Sheet (Expenses)</translation>
    </message>
    <message>
        <source>Ισοζύγιο Λογαριασμών</source>
        <translation>Accounts Balance Sheet</translation>
    </message>
    <message>
        <source>Άγνωστα είδη</source>
        <translation>Unknown items</translation>
    </message>
    <message>
        <source>Ταμεία</source>
        <translation>Cash Desks</translation>
    </message>
    <message>
        <source>Καταστήματα</source>
        <translation>Stores</translation>
    </message>
    <message>
        <source>Χρον/σμός Αυτόματων Ενημέρωσεων</source>
        <translation>Automatic Update Scheduling</translation>
    </message>
    <message>
        <source>Ημερήσια Αναφορά Καταστημάτων</source>
        <translation>Daily Store Report</translation>
    </message>
    <message>
        <source>Τζίρος Καταστημάτων</source>
        <translation>Store Turnover</translation>
    </message>
    <message>
        <source>Απογραφή Εξόδων (έναρξη χρήσης)</source>
        <translation>Expense Balances (start of year)</translation>
    </message>
    <message>
        <source>Απογραφή Εσόδων (έναρξη χρήσης)</source>
        <translation>Income Balances (start of year)</translation>
    </message>
    <message>
        <source>Περιοδική Σύγκριση Πελατών</source>
        <translation>Customer Period Comparison</translation>
    </message>
    <message>
        <source>Περιοδική Σύγκριση Προμηθευτών</source>
        <translation>Supplier Period Comparison</translation>
    </message>
    <message>
        <source>Οικονομική Εικόνα Καταστήματος</source>
        <translation>Store Financial Picture</translation>
    </message>
    <message>
        <source>Σχεδιασμός Εκτυπώσεων</source>
        <translation>Report Design</translation>
    </message>
</context>
<context>
    <name>SecurityFile</name>
    <message>
        <source>Σφάλμα κατά την δημιουργία του αρχείου ασφαλείας</source>
        <translation>Error while creating the backup file</translation>
    </message>
</context>
<context>
    <name>ServiceRuns</name>
    <message>
        <source>΄Παρουσιάστηκε πρόβλημα κατα την διαδικασία Restore!</source>
        <translation>A problem occurred during the restore!</translation>
    </message>
</context>
<context>
    <name>SystemShutdown</name>
    <message>
        <source>Η εντολή τερματισμού δεν απάντησε</source>
        <translation>The shutdown command did not answer</translation>
    </message>
    <message>
        <source>Κωδικός εξόδου</source>
        <translation>Exit code</translation>
    </message>
</context>
<context>
    <name>TAccountExpForm</name>
    <message>
        <source>Λογαριασμοί Εξόδων</source>
        <translation>Expense Accounts</translation>
    </message>
</context>
<context>
    <name>TAccountForm</name>
    <message>
        <source>Δεν έχει καταχωρηθεί η επωνυμία</source>
        <translation>The name has not been entered</translation>
    </message>
    <message>
        <source>Κωδικός</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Κωδ(</source>
        <translation>Code(</translation>
    </message>
    <message>
        <source>Η ηλεκτρονική διεύθυνση δεν είναι έγκυρη</source>
        <translation>The e-mail address is not valid</translation>
    </message>
    <message>
        <source>Επωνυμία</source>
        <translation>Company name</translation>
    </message>
    <message>
        <source>Διακριτική Επωνυμία</source>
        <translation>Trade Name</translation>
    </message>
    <message>
        <source>Επάγγελμα</source>
        <translation>Profession</translation>
    </message>
    <message>
        <source>Η αναζήτηση στο μητρώο δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση</source>
        <translation>The registry look-up is not yet available in this version</translation>
    </message>
    <message>
        <source>Α.Φ.Μ.</source>
        <translation>Tax No.</translation>
    </message>
    <message>
        <source>Δ.Ο.Υ.</source>
        <translation>Tax Office</translation>
    </message>
    <message>
        <source>Διεύθυνση 1</source>
        <translation>Address 1</translation>
    </message>
    <message>
        <source>Αριθμός Διεύθυνσης</source>
        <translation>Street Number</translation>
    </message>
    <message>
        <source>Διεύθυνση 2</source>
        <translation>Address 2</translation>
    </message>
    <message>
        <source>Ταχ.Κώδικας</source>
        <translation>Post Code</translation>
    </message>
    <message>
        <source>Περιοχή</source>
        <translation>Area</translation>
    </message>
    <message>
        <source>Πόλη</source>
        <translation>City</translation>
    </message>
    <message>
        <source>Κωδ. Χώρας</source>
        <translation>Country Code</translation>
    </message>
    <message>
        <source>Τηλέφωνο 1</source>
        <translation>Phone 1</translation>
    </message>
    <message>
        <source>Τηλέφωνο 2</source>
        <translation>Phone 2</translation>
    </message>
    <message>
        <source>Κινητό</source>
        <translation>Mobile</translation>
    </message>
    <message>
        <source>FAX</source>
        <translation>FAX</translation>
    </message>
    <message>
        <source>E-Mail</source>
        <translation>E-Mail</translation>
    </message>
    <message>
        <source>Web Page</source>
        <translation>Web Page</translation>
    </message>
    <message>
        <source>Προστασία προσωπικών δεδομένων</source>
        <translation>Personal data protection</translation>
    </message>
    <message>
        <source>Υπόχρεος</source>
        <translation>Liable</translation>
    </message>
    <message>
        <source>Ειδικά</source>
        <translation>Special</translation>
    </message>
    <message>
        <source>Διεύθυνση 3</source>
        <translation>Address 3</translation>
    </message>
    <message>
        <source>Διεύθυνση 4</source>
        <translation>Address 4</translation>
    </message>
    <message>
        <source>Ταχ.Κώδικας 1</source>
        <translation>Post Code 1</translation>
    </message>
    <message>
        <source>Περιοχή 1</source>
        <translation>Area 1</translation>
    </message>
    <message>
        <source>Κ. Λογιστικής</source>
        <translation>Ledger Code</translation>
    </message>
    <message>
        <source>Κωδικός ΑΑΗΤ</source>
        <translation>AAHT Code</translation>
    </message>
    <message>
        <source>&apos;Εκπτωση %</source>
        <translation>&apos;Discount %</translation>
    </message>
    <message>
        <source>Κατάστημα</source>
        <translation>Store</translation>
    </message>
    <message>
        <source>Τρόπος είσπραξης / πληρωμής</source>
        <translation>Collection / payment method</translation>
    </message>
    <message>
        <source>Κείμενο</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Ηλεκτρονικό Κατάστημα</source>
        <translation>E-shop</translation>
    </message>
    <message>
        <source>Οικονομικά Στοιχεία</source>
        <translation>Financial Data</translation>
    </message>
    <message>
        <source>Χρέωση</source>
        <translation>Debit</translation>
    </message>
    <message>
        <source>Πίστωση</source>
        <translation>Credit</translation>
    </message>
    <message>
        <source>Απογραφή</source>
        <translation>Inventory</translation>
    </message>
    <message>
        <source>Χρήση</source>
        <translation>Fiscal year</translation>
    </message>
    <message>
        <source>Προοδευτικά</source>
        <translation>Cumulative</translation>
    </message>
    <message>
        <source>Υπόλοιπο</source>
        <translation>Balance</translation>
    </message>
    <message>
        <source>Τζίρος</source>
        <translation>Turnover</translation>
    </message>
    <message>
        <source>Μηνιαία Ανάλυση</source>
        <translation>Monthly Analysis</translation>
    </message>
    <message>
        <source>Περιοδική Ανάλυση</source>
        <translation>Periodic Analysis</translation>
    </message>
    <message>
        <source>Καρτέλα</source>
        <translation>Ledger</translation>
    </message>
    <message>
        <source>Από</source>
        <translation>From</translation>
    </message>
    <message>
        <source>έως</source>
        <translation>to</translation>
    </message>
    <message>
        <source>Λοιπά Παραστατικά</source>
        <translation>Other Documents</translation>
    </message>
    <message>
        <source>Ημερ/νία</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Παρασ/κό</source>
        <translation>Document</translation>
    </message>
    <message>
        <source>KK</source>
        <translation>KK</translation>
    </message>
    <message>
        <source>Αιτιολογία</source>
        <translation>Reason</translation>
    </message>
    <message>
        <source>Ο Αριθμός Φορ. Μητρώου είναι ήδη καταχωρήμένος <byte value="xd"/>
</source>
        <translation>The Tax No. is already stored <byte value="xd"/>
</translation>
    </message>
    <message>
        <source>Αποστολή Email</source>
        <translation>Send E-mail</translation>
    </message>
    <message>
        <source>Αποστολή μηνύματος Skype</source>
        <translation>Send Skype message</translation>
    </message>
</context>
<context>
    <name>TAccountIncForm</name>
    <message>
        <source>Λογαριασμοί Εσόδων</source>
        <translation>Income Accounts</translation>
    </message>
</context>
<context>
    <name>TAccountTotalsCharts</name>
    <message>
        <source>Γραφική Ανάλυση  </source>
        <translation>Chart Analysis  </translation>
    </message>
    <message>
        <source>α/α</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>Περίοδος</source>
        <translation>Period</translation>
    </message>
    <message>
        <source>Χρέωση</source>
        <translation>Debit</translation>
    </message>
    <message>
        <source>Πίστωση</source>
        <translation>Credit</translation>
    </message>
    <message>
        <source>Τζίρος</source>
        <translation>Turnover</translation>
    </message>
</context>
<context>
    <name>TActiveUserFrm</name>
    <message>
        <source>Πληροφορίες Χρηστών</source>
        <translation>User Information</translation>
    </message>
    <message>
        <source>Αρ.Ενεργών Χρηστών:</source>
        <translation>Active users:</translation>
    </message>
</context>
<context>
    <name>TAutoCreateItemBarcode</name>
    <message>
        <source>Εμφάνιση</source>
        <translation>Display</translation>
    </message>
    <message>
        <source>Χρώματα</source>
        <translation>Colours</translation>
    </message>
    <message>
        <source>Αυτόματη Δημιουργία BarCode Χ/Μ</source>
        <translation>Automatic Colour/Size Barcodes</translation>
    </message>
    <message>
        <source>Κωδικός</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Περιγραφή</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Μεγέθη</source>
        <translation>Sizes</translation>
    </message>
    <message>
        <source>Πλήθος Barcode</source>
        <translation>Number of Barcodes</translation>
    </message>
    <message>
        <source>Δημιουργήθηκαν</source>
        <translation>Created</translation>
    </message>
    <message>
        <source>Κωδικός Απο</source>
        <translation>Code From</translation>
    </message>
    <message>
        <source>Εως</source>
        <translation>To</translation>
    </message>
    <message>
        <source>Επιλογή Χρωματολογίου</source>
        <translation>Choose Colour Palette</translation>
    </message>
    <message>
        <source>Δημιουργημένα BarCode</source>
        <translation>Created Barcodes</translation>
    </message>
    <message>
        <source>Δεν επιλέχθηκε χρωματολόγιο</source>
        <translation>No colour palette chosen</translation>
    </message>
    <message>
        <source>Η καρτέλα είδους δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση</source>
        <translation>The item ledger is not yet available in this version</translation>
    </message>
    <message>
        <source>Η εργασία δεν μπορεί να εκτελεστεί χωρίς την επιλογή χρωματολογίου</source>
        <translation>The job cannot run without choosing a colour palette</translation>
    </message>
    <message>
        <source>Να καταχωρηθούν %1 Barcode;</source>
        <translation>Store %1 barcodes?</translation>
    </message>
</context>
<context>
    <name>TAutoItemBarcodePrm</name>
    <message>
        <source>Παράμετροι δημιουργίας Barcode</source>
        <translation>Barcode Creation Parameters</translation>
    </message>
    <message>
        <source>Barcode Prefix</source>
        <translation>Barcode Prefix</translation>
    </message>
    <message>
        <source>Τρέχων ΑΑ</source>
        <translation>Current No.</translation>
    </message>
    <message>
        <source>Μέγιστος αριθμός δημιουργούμενων barcode</source>
        <translation>Maximum number of barcodes created</translation>
    </message>
    <message>
        <source>Εναπομείναντα Barcode (κατά προσέγγιση)</source>
        <translation>Remaining Barcodes (approximately)</translation>
    </message>
</context>
<context>
    <name>TBackUpForm</name>
    <message>
        <source>Απενεργοποίηση υπολογιστή μετά το αντίγραφο ασφαλείας</source>
        <translation>Shut the computer down after the backup</translation>
    </message>
    <message>
        <source>Αντίγραφο Ασφαλείας (Backup)</source>
        <translation>Backup</translation>
    </message>
    <message>
        <source>Φάκελος αρχείου back up</source>
        <translation>Backup folder</translation>
    </message>
    <message>
        <source>Επιλογή φακέλου αρχείου Back up</source>
        <translation>Choose backup folder</translation>
    </message>
    <message>
        <source>Υπάρχουν περισσότεροι από ένας χρήστες συνδεδεμένοι</source>
        <translation>More than one user is connected</translation>
    </message>
    <message>
        <source>Ο υπολογιστής δεν μπορεί να απενεργοποιηθεί:</source>
        <translation>The computer cannot be shut down:</translation>
    </message>
    <message>
        <source>Το αντίγραφο ασφαλείας δημιουργήθηκε:</source>
        <translation>The backup was made:</translation>
    </message>
</context>
<context>
    <name>TBarCodeCheckForm</name>
    <message>
        <source>Διόρθωση  </source>
        <translation>Repair  </translation>
    </message>
    <message>
        <source>Σφάλματα</source>
        <translation>Errors</translation>
    </message>
    <message>
        <source>Έλεγχος Ορθότητας BarCode</source>
        <translation>Barcode Validity Check</translation>
    </message>
    <message>
        <source>Σύνολο</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>Ελέχθηκαν</source>
        <translation>Checked</translation>
    </message>
    <message>
        <source>Λανθασμένα</source>
        <translation>Wrong</translation>
    </message>
    <message>
        <source>Διορθώθηκαν</source>
        <translation>Repaired</translation>
    </message>
    <message>
        <source>BarCode</source>
        <translation>Barcode</translation>
    </message>
    <message>
        <source>Αιτιολογία</source>
        <translation>Reason</translation>
    </message>
    <message>
        <source>Έλεγχος ορθότητας BarCode - Κατάσταση λαθών</source>
        <translation>Barcode validity check - Error list</translation>
    </message>
</context>
<context>
    <name>TCalendarForm</name>
    <message>
        <source>Ημερολόγιο</source>
        <translation>Journal</translation>
    </message>
    <message>
        <source>Έξοδος</source>
        <translation>Exit</translation>
    </message>
</context>
<context>
    <name>TColorForm</name>
    <message>
        <source>Χρωματολόγιο</source>
        <translation>Colour Palettes</translation>
    </message>
    <message>
        <source>Κωδικός</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Περιγραφή</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Συνθ.Barcode</source>
        <translation>Composite Barcode</translation>
    </message>
    <message>
        <source>Χρωματολόγιο (τα χρώματα ενός χρωματολογίου ορίζονται στο «Χρώμα / Μέγεθος» › «Χρωματολόγιο»)</source>
        <translation>Colour palette (a palette's colours are set in «Colour / Size» › «Colour Palettes»)</translation>
    </message>
</context>
<context>
    <name>TCustomerForm</name>
    <message>
        <source>Πελάτες</source>
        <translation>Customers</translation>
    </message>
    <message>
        <source>Τιμοκατάλογος</source>
        <translation>Price List</translation>
    </message>
    <message>
        <source>Πωλητής</source>
        <translation>Seller</translation>
    </message>
    <message>
        <source>Διανομέας</source>
        <translation>Courier</translation>
    </message>
    <message>
        <source>Μετ. Μέσο</source>
        <translation>Vehicle</translation>
    </message>
    <message>
        <source>Όροφος/Διαμ.</source>
        <translation>Floor/Apt.</translation>
    </message>
</context>
<context>
    <name>TCustomerPrmForm</name>
    <message>
        <source>Ειδικές Παράμετροι Πελατών</source>
        <translation>Customer Special Parameters</translation>
    </message>
    <message>
        <source>Πρόθεμα νέων πελατών</source>
        <translation>New customers prefix</translation>
    </message>
    <message>
        <source>Αυτόματη έκπτωση του πελάτη στο Σύνολο</source>
        <translation>Automatic customer discount on the total</translation>
    </message>
</context>
<context>
    <name>TDBDateEdit</name>
    <message>
        <source>Λανθασμένη ημερομηνία: %1</source>
        <translation>Invalid date: %1</translation>
    </message>
</context>
<context>
    <name>TDataSet</name>
    <message>
        <source>Cannot perform this operation on an open dataset</source>
        <translation>Cannot perform this operation on an open dataset</translation>
    </message>
    <message>
        <source>Duplicate field name &apos;%1&apos;</source>
        <translation>Duplicate field name &apos;%1&apos;</translation>
    </message>
    <message>
        <source>%1: Field &apos;%2&apos; not found</source>
        <translation>%1: Field &apos;%2&apos; not found</translation>
    </message>
    <message>
        <source>%1: Cannot perform this operation on a closed dataset</source>
        <translation>%1: Cannot perform this operation on a closed dataset</translation>
    </message>
    <message>
        <source>Bookmark not found</source>
        <translation>Bookmark not found</translation>
    </message>
    <message>
        <source>Dataset not in edit or insert mode</source>
        <translation>Dataset not in edit or insert mode</translation>
    </message>
    <message>
        <source>Το πεδίο %1 δεν μεταβάλλεται</source>
        <translation>Field &apos;%1&apos; cannot be modified</translation>
    </message>
    <message>
        <source>Ανεπαρκή στοιχεία: %1</source>
        <translation>Field &apos;%1&apos; must have a value</translation>
    </message>
    <message>
        <source>Αριθμός εκτός ορίων: %1</source>
        <translation>Number out of range: %1</translation>
    </message>
    <message>
        <source>Cannot modify a read-only dataset</source>
        <translation>Cannot modify a read-only dataset</translation>
    </message>
    <message>
        <source>Cannot perform this operation on an empty dataset</source>
        <translation>Cannot perform this operation on an empty dataset</translation>
    </message>
    <message>
        <source>%1: Transaction not assigned</source>
        <translation>%1: Transaction not assigned</translation>
    </message>
    <message>
        <source>%1: There is no statement to insert the record</source>
        <translation>%1: There is no statement to insert the record</translation>
    </message>
    <message>
        <source>%1: There is no statement to delete the record</source>
        <translation>%1: There is no statement to delete the record</translation>
    </message>
    <message>
        <source>%1: There is no statement to update the record</source>
        <translation>%1: There is no statement to update the record</translation>
    </message>
    <message>
        <source>&apos;%1&apos; δεν είναι έγκυρος ακέραιος αριθμός</source>
        <translation>&apos;%1&apos; is not a valid integer value</translation>
    </message>
    <message>
        <source>&apos;%1&apos; δεν είναι έγκυρος αριθμός</source>
        <translation>&apos;%1&apos; is not a valid floating point value</translation>
    </message>
    <message>
        <source>&apos;%1&apos; δεν είναι έγκυρη ημερομηνία</source>
        <translation>&apos;%1&apos; is not a valid date</translation>
    </message>
    <message>
        <source>&apos;%1&apos; δεν είναι έγκυρη τιμή Ναι/Όχι</source>
        <translation>&apos;%1&apos; is not a valid boolean value</translation>
    </message>
    <message>
        <source>Parameter &apos;%1&apos; not found</source>
        <translation>Parameter &apos;%1&apos; not found</translation>
    </message>
</context>
<context>
    <name>TDbaseNameForm</name>
    <message>
        <source>Τοπικό σύστημα</source>
        <translation>Local system</translation>
    </message>
    <message>
        <source>Δικτυακή σύνδεση</source>
        <translation>Network connection</translation>
    </message>
    <message>
        <source>Αρχείο Βάσης Δεδομένων</source>
        <translation>Database File</translation>
    </message>
    <message>
        <source>Αρχείο</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Υπολογιστής</source>
        <translation>Calculator</translation>
    </message>
    <message>
        <source>Πρωτόκολλο</source>
        <translation>Protocol</translation>
    </message>
    <message>
        <source>Επιλογή αρχείου βάσης δεδομένων</source>
        <translation>Choose database file</translation>
    </message>
    <message>
        <source>Όλα τα αρχεία</source>
        <translation>All files</translation>
    </message>
</context>
<context>
    <name>TEmailDM</name>
    <message>
        <source>Η αποστολή απέτυχε</source>
        <translation>Sending failed</translation>
    </message>
    <message>
        <source>Ο χρήστης ακύρωσε τη διαδικασία</source>
        <translation>The user cancelled the operation</translation>
    </message>
    <message>
        <source>Απροσδιόριστο σφάλμα</source>
        <translation>Unspecified error</translation>
    </message>
    <message>
        <source>Αποτυχία σύνδεσης χρήστη</source>
        <translation>User log-in failed</translation>
    </message>
    <message>
        <source>Η μνήμη δεν επαρκεί</source>
        <translation>Not enough memory</translation>
    </message>
    <message>
        <source>Πολλά επισυναπτόμενα αρχεία</source>
        <translation>Too many attachments</translation>
    </message>
    <message>
        <source>Πολλοί παραλήπτες</source>
        <translation>Too many recipients</translation>
    </message>
    <message>
        <source>Το επισυναπτόμενο αρχείο δεν βρέθηκε</source>
        <translation>The attachment was not found</translation>
    </message>
    <message>
        <source>Το επισυναπτόμενο αρχείο δεν μπόρεσε να ανοιχτεί</source>
        <translation>The attachment could not be opened</translation>
    </message>
    <message>
        <source>Ο παραλήπτης δεν υπάρχει στη λίστα διευθύνσεων</source>
        <translation>The recipient is not in the address book</translation>
    </message>
    <message>
        <source>Ο τύπος του παραλήπτη δεν είναι σωστός</source>
        <translation>The recipient type is wrong</translation>
    </message>
    <message>
        <source>Το κείμενο είναι πολύ μεγάλο</source>
        <translation>The text is too long</translation>
    </message>
    <message>
        <source>Ο παραλήπτης υπάρχει σε παραπάνω από μια περιγραφές</source>
        <translation>The recipient matches more than one entry</translation>
    </message>
</context>
<context>
    <name>TFile</name>
    <message>
        <source>Excel files (*.xlsx);;All Files (*)</source>
        <translation>Excel files (*.xlsx);;All Files (*)</translation>
    </message>
    <message>
        <source>Σφάλμα κατά την αποστολή του αρχείου.</source>
        <translation>Error while sending the file.</translation>
    </message>
    <message>
        <source>Αποτυχία σύνδεσης με τον απομακρισμένο διακομιστή.</source>
        <translation>Could not connect to the remote server.</translation>
    </message>
    <message>
        <source>Σφάλμα κατά την αποστολή του email.</source>
        <translation>Error while sending the e-mail.</translation>
    </message>
    <message>
        <source>HTML files (*.html);;All Files (*)</source>
        <translation>HTML files (*.html);;All Files (*)</translation>
    </message>
    <message>
        <source>PRN files (*.prn);;All Files (*)</source>
        <translation>PRN files (*.prn);;All Files (*)</translation>
    </message>
    <message>
        <source>Text files (*.txt);;All Files (*)</source>
        <translation>Text files (*.txt);;All Files (*)</translation>
    </message>
    <message>
        <source>CSV files (*.csv);;All Files (*)</source>
        <translation>CSV files (*.csv);;All Files (*)</translation>
    </message>
    <message>
        <source>XML files (*.xml);;All Files (*)</source>
        <translation>XML files (*.xml);;All Files (*)</translation>
    </message>
</context>
<context>
    <name>TFileScanSource</name>
    <message>
        <source>Επιλογή εικόνας</source>
        <translation>Choose picture</translation>
    </message>
    <message>
        <source>Εικόνες (*.bmp *.jpg *.jpeg *.png)</source>
        <translation>Pictures (*.bmp *.jpg *.jpeg *.png)</translation>
    </message>
</context>
<context>
    <name>TFinAccPreviewForm</name>
    <message>
        <source>Ημερ/νία</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Παρασ/κό</source>
        <translation>Document</translation>
    </message>
    <message>
        <source>KK</source>
        <translation>KK</translation>
    </message>
    <message>
        <source>Αιτιολογία</source>
        <translation>Reason</translation>
    </message>
    <message>
        <source>Χρέωση</source>
        <translation>Debit</translation>
    </message>
    <message>
        <source>Πίστωση</source>
        <translation>Credit</translation>
    </message>
    <message>
        <source>Υπόλοιπο</source>
        <translation>Balance</translation>
    </message>
</context>
<context>
    <name>TFinItemPreviewForm</name>
    <message>
        <source>Ημερ/νία</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Παρασ/κό</source>
        <translation>Document</translation>
    </message>
    <message>
        <source>ΚΚ</source>
        <translation>KK</translation>
    </message>
    <message>
        <source>Αιτιολογία</source>
        <translation>Reason</translation>
    </message>
    <message>
        <source>Χρώμα</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>Μέγεθ</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Ποσότ</source>
        <translation>Qty</translation>
    </message>
    <message>
        <source>Αξία</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>Υπόλοιπο</source>
        <translation>Balance</translation>
    </message>
    <message>
        <source>Δεν βρέθηκαν εγγραφές.</source>
        <translation>No records found.</translation>
    </message>
</context>
<context>
    <name>TFinancialForm</name>
    <message>
        <source>BarCode</source>
        <translation>Barcode</translation>
    </message>
    <message>
        <source>Περιγραφή</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Ποσότητα</source>
        <translation>Quantity</translation>
    </message>
    <message>
        <source>Τιμή Αγοράς</source>
        <translation>Purchase Price</translation>
    </message>
    <message>
        <source>Καθ. Αξία Αγοράς</source>
        <translation>Net Purchase Value</translation>
    </message>
    <message>
        <source>Markup Είδους</source>
        <translation>Item Markup</translation>
    </message>
    <message>
        <source>Καθ. Αξία Πώλησης</source>
        <translation>Net Sales Value</translation>
    </message>
    <message>
        <source>Κέρδος</source>
        <translation>Profit</translation>
    </message>
    <message>
        <source>Markup</source>
        <translation>Markup</translation>
    </message>
    <message>
        <source>Margin</source>
        <translation>Margin</translation>
    </message>
</context>
<context>
    <name>TFiscalYearDelete</name>
    <message>
        <source>Διαγραφή Χρήσης</source>
        <translation>Delete Fiscal Year</translation>
    </message>
    <message>
        <source>Χρήση</source>
        <translation>Fiscal year</translation>
    </message>
    <message>
        <source>Περιγραφή</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Έναρξη</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Λήξη</source>
        <translation>End</translation>
    </message>
    <message>
        <source>Διαγραφή αρχείων χρήσης</source>
        <translation>Delete fiscal year files</translation>
    </message>
    <message>
        <source>Επιβεβαίωση διαγραφής</source>
        <translation>Confirm deletion</translation>
    </message>
</context>
<context>
    <name>TFiscalYearForm</name>
    <message>
        <source>Εβδομάδα</source>
        <translation>Week</translation>
    </message>
    <message>
        <source>Η ημερομηνία λήξης της περιόδου είναι πριν από την έναρξή της</source>
        <translation>The end date of the period is before its start</translation>
    </message>
    <message>
        <source>Περίοδοι Χρήσης</source>
        <translation>Fiscal Periods</translation>
    </message>
    <message>
        <source>Χρήση</source>
        <translation>Fiscal year</translation>
    </message>
    <message>
        <source>Περιγραφή</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Έναρξη</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Λήξη</source>
        <translation>End</translation>
    </message>
    <message>
        <source>Συντ/φία</source>
        <translation>Abbrev.</translation>
    </message>
    <message>
        <source>Περίοδοι (Λογιστικές)</source>
        <translation>Periods (Accounting)</translation>
    </message>
    <message>
        <source>Περίοδοι (Εμπορικές)</source>
        <translation>Periods (Commercial)</translation>
    </message>
    <message>
        <source>α/α</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>Περίοδος</source>
        <translation>Period</translation>
    </message>
    <message>
        <source>Διαγραφή εγγραφής</source>
        <translation>Delete record</translation>
    </message>
    <message>
        <source>Περιέχονται κινήσεις απογραφής στην περίοδο<byte value="xd"/>
Δεν διαγράφεται</source>
        <translation>The period holds inventory movements<byte value="xd"/>
It is not deleted</translation>
    </message>
    <message>
        <source>Η ημερομηνία λήξης της περιόδου φτάνει τη λήξη της επόμενης περιόδου</source>
        <translation>The end date of the period reaches the end of the next period</translation>
    </message>
</context>
<context>
    <name>TGenPrmForm</name>
    <message>
        <source>Παράμετροι Εφαρμογής</source>
        <translation>Application Parameters</translation>
    </message>
    <message>
        <source>Υπολογιστής</source>
        <translation>Calculator</translation>
    </message>
    <message>
        <source>Ημερομηνία φραγής</source>
        <translation>Lock date</translation>
    </message>
    <message>
        <source>Επωνυμία</source>
        <translation>Company name</translation>
    </message>
    <message>
        <source>Αριθμός Καταστήματος</source>
        <translation>Store Number</translation>
    </message>
    <message>
        <source>Ώρα έναρξης</source>
        <translation>Start time</translation>
    </message>
    <message>
        <source>Στοιχεία</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>Υπολογισμός στη γραμμή, άθροιση στα σύνολα</source>
        <translation>Computed on the line, summed in the totals</translation>
    </message>
    <message>
        <source>Υπολογισμός στα σύνολα / επιμερισμός στη γραμμή</source>
        <translation>Computed on totals / spread over the lines</translation>
    </message>
    <message>
        <source>On-Line Ενημερώσεις Συν/νων</source>
        <translation>On-Line Trading Party Updates</translation>
    </message>
    <message>
        <source>On-Line Ενημερώσεις Αποθήκης</source>
        <translation>On-Line Stock Updates</translation>
    </message>
    <message>
        <source>Διαχωριστής Χιλιάδων</source>
        <translation>Thousands Separator</translation>
    </message>
    <message>
        <source>Αξιών</source>
        <translation>Amounts</translation>
    </message>
    <message>
        <source>Τιμών</source>
        <translation>Prices</translation>
    </message>
    <message>
        <source>Κόστους</source>
        <translation>Cost</translation>
    </message>
    <message>
        <source>Ποσοτήτων</source>
        <translation>Quantities</translation>
    </message>
    <message>
        <source>Έκπτ.%</source>
        <translation>Disc.%</translation>
    </message>
    <message>
        <source>Υπολογισμοί</source>
        <translation>Calculations</translation>
    </message>
    <message>
        <source>Ερώτηση για δημιουργία αντιγράφου ασφαλείας (back up) στο κλείσιμο της εφαρμογής</source>
        <translation>Ask for a backup when the application closes</translation>
    </message>
    <message>
        <source>Αντίγραφο Ασφαλείας</source>
        <translation>Backup</translation>
    </message>
    <message>
        <source>Αποστολή πωλήσεων στο Kestrano Analytics</source>
        <translation>Send sales to Kestrano Analytics</translation>
    </message>
    <message>
        <source>Αποστολή πόντων</source>
        <translation>Send points</translation>
    </message>
</context>
<context>
    <name>TGetAuthForm</name>
    <message>
        <source>Έγκριση</source>
        <translation>Approval</translation>
    </message>
</context>
<context>
    <name>TIconSelector</name>
    <message>
        <source>Επιλογή Εικονιδίων</source>
        <translation>Choose Icons</translation>
    </message>
</context>
<context>
    <name>TItemAnalysisPage</name>
    <message>
        <source>Γραφική Ανάλυση  </source>
        <translation>Chart Analysis  </translation>
    </message>
    <message>
        <source>Περίοδος</source>
        <translation>Period</translation>
    </message>
    <message>
        <source>Αγορές (Ποσ)</source>
        <translation>Purchases (Qty)</translation>
    </message>
    <message>
        <source>Αγορές (Αξία)</source>
        <translation>Purchases (Value)</translation>
    </message>
    <message>
        <source>Πωλήσεις (Ποσ)</source>
        <translation>Sales (Qty)</translation>
    </message>
    <message>
        <source>Πωλήσεις (Αξία)</source>
        <translation>Sales (Value)</translation>
    </message>
</context>
<context>
    <name>TItemComponentsPage</name>
    <message>
        <source>Κωδικός</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Περιγραφή Υλικού</source>
        <translation>Material Description</translation>
    </message>
    <message>
        <source>Ποσότητα</source>
        <translation>Quantity</translation>
    </message>
    <message>
        <source>Τιμή Αγ.</source>
        <translation>Purch. Price</translation>
    </message>
    <message>
        <source>Κόστος ποσ.</source>
        <translation>Qty Cost</translation>
    </message>
    <message>
        <source>Κόστος</source>
        <translation>Cost</translation>
    </message>
</context>
<context>
    <name>TItemFinancialPage</name>
    <message>
        <source>Ποσότητα</source>
        <translation>Quantity</translation>
    </message>
    <message>
        <source>Αξία</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>Υπόλοιπο</source>
        <translation>Balance</translation>
    </message>
    <message>
        <source>Αγορά</source>
        <translation>Purchase</translation>
    </message>
    <message>
        <source>Μέση Τιμή</source>
        <translation>Average Price</translation>
    </message>
    <message>
        <source>Εισαγωγές χωρίς Αξία</source>
        <translation>Inflows without Value</translation>
    </message>
    <message>
        <source>Ανοικτά Δ.Αποστολής</source>
        <translation>Open Delivery Notes</translation>
    </message>
    <message>
        <source>Kόστος Υπολοίπου</source>
        <translation>Balance Cost</translation>
    </message>
    <message>
        <source>Αξία Υπολοίπου</source>
        <translation>Balance Value</translation>
    </message>
    <message>
        <source>Απογραφή</source>
        <translation>Inventory</translation>
    </message>
    <message>
        <source>Εισαγωγές Χρήσης</source>
        <translation>Fiscal Year Inflows</translation>
    </message>
    <message>
        <source>Εξαγωγές Χρήσης</source>
        <translation>Fiscal Year Outflows</translation>
    </message>
    <message>
        <source>Ανάλυση</source>
        <translation>Analysis</translation>
    </message>
    <message>
        <source>Πώληση</source>
        <translation>Sale</translation>
    </message>
    <message>
        <source>Τελευταία Τιμή</source>
        <translation>Last Price</translation>
    </message>
    <message>
        <source>Τελευταία Κίνηση</source>
        <translation>Last Movement</translation>
    </message>
    <message>
        <source>Χωρίς Αξία</source>
        <translation>Without Value</translation>
    </message>
    <message>
        <source>Kόστος/Αξία Υπολοίπου</source>
        <translation>Balance Cost/Value</translation>
    </message>
    <message>
        <source>Ημ/νία Καταχώρησης</source>
        <translation>Entry Date</translation>
    </message>
    <message>
        <source>Τελευταία Μεταβολή</source>
        <translation>Last Change</translation>
    </message>
    <message>
        <source>Τιμοκατάλογος Προμηθευτή</source>
        <translation>Supplier Price List</translation>
    </message>
    <message>
        <source>Προσφορές Προμηθευτή</source>
        <translation>Supplier Offers</translation>
    </message>
    <message>
        <source>Κωδ.Κατ/τος</source>
        <translation>Store Code</translation>
    </message>
    <message>
        <source>Κατάστημα</source>
        <translation>Store</translation>
    </message>
    <message>
        <source>Α/Χ</source>
        <translation>WH</translation>
    </message>
    <message>
        <source>Αποθ. Χώρος</source>
        <translation>Warehouse</translation>
    </message>
    <message>
        <source>Ανάλυση ανά Αποθηκευτικό Χώρο</source>
        <translation>Analysis per Warehouse</translation>
    </message>
    <message>
        <source>Ανάλυση Υπολοίπου ανά Barcode</source>
        <translation>Balance Analysis per Barcode</translation>
    </message>
    <message>
        <source>Barcode</source>
        <translation>Barcode</translation>
    </message>
    <message>
        <source>Περιγραφή</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Κωδικός</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Τιμοκατάλογος</source>
        <translation>Price List</translation>
    </message>
    <message>
        <source>Από</source>
        <translation>From</translation>
    </message>
    <message>
        <source>Έως</source>
        <translation>To</translation>
    </message>
    <message>
        <source>Προμηθευτής</source>
        <translation>Supplier</translation>
    </message>
    <message>
        <source>Τιμή Αγοράς</source>
        <translation>Purchase Price</translation>
    </message>
    <message>
        <source>Τιμή Πώλησης</source>
        <translation>Sales Price</translation>
    </message>
    <message>
        <source>Έκπτ. %</source>
        <translation>Disc. %</translation>
    </message>
    <message>
        <source>Έκπτωση</source>
        <translation>Discount</translation>
    </message>
    <message>
        <source>Ενημέρωση</source>
        <translation>Updated</translation>
    </message>
    <message>
        <source>Σχόλια</source>
        <translation>Comments</translation>
    </message>
</context>
<context>
    <name>TItemForm</name>
    <message>
        <source>Το είδος έχει κινηθεί. Δεν διαγράφεται</source>
        <translation>The item has movements. It is not deleted</translation>
    </message>
    <message>
        <source>Το BarCode είναι ήδη καταχωρημένο σε άλλο Χρώμα / Μέγεθος</source>
        <translation>The barcode is already stored on another Colour / Size</translation>
    </message>
    <message>
        <source>Κωδικός</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Περιγραφή</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Συν.Περιγ/φή</source>
        <translation>Short Descr.</translation>
    </message>
    <message>
        <source>Είδος</source>
        <translation>Item</translation>
    </message>
    <message>
        <source>ΦΠΑ</source>
        <translation>VAT</translation>
    </message>
    <message>
        <source>Τμήμα (Φορ.)</source>
        <translation>Department (Tax)</translation>
    </message>
    <message>
        <source>Μονάδα Μέτρησης 1</source>
        <translation>Unit of Measure 1</translation>
    </message>
    <message>
        <source>Κωδ/ση Προμ</source>
        <translation>Supplier Code</translation>
    </message>
    <message>
        <source>Markup % Λιανικής</source>
        <translation>Retail Markup %</translation>
    </message>
    <message>
        <source>Ενδεικτική τιμή Λιανικής</source>
        <translation>Recommended Retail Price</translation>
    </message>
    <message>
        <source>Πρότυπη τιμή κόστους</source>
        <translation>Standard cost price</translation>
    </message>
    <message>
        <source>Όριο Ασφαλείας</source>
        <translation>Safety Limit</translation>
    </message>
    <message>
        <source>Θέση Ράφι</source>
        <translation>Shelf Position</translation>
    </message>
    <message>
        <source>Σχέση Μονάδων</source>
        <translation>Unit Ratio</translation>
    </message>
    <message>
        <source>Τιμή Συμ/νίας</source>
        <translation>Agreed Price</translation>
    </message>
    <message>
        <source>Αρχική Τιμή</source>
        <translation>Original Price</translation>
    </message>
    <message>
        <source>Κωδικός συσκευασίας</source>
        <translation>Package code</translation>
    </message>
    <message>
        <source>Ποσότητα συσκευασίας</source>
        <translation>Package quantity</translation>
    </message>
    <message>
        <source>Δοτή ποσότητα</source>
        <translation>Given quantity</translation>
    </message>
    <message>
        <source>Αυτόματη Έκπτωση</source>
        <translation>Automatic Discount</translation>
    </message>
    <message>
        <source>Παρτίδα</source>
        <translation>Batch</translation>
    </message>
    <message>
        <source>Προέλευση</source>
        <translation>Origin</translation>
    </message>
    <message>
        <source>Ποικιλία</source>
        <translation>Variety</translation>
    </message>
    <message>
        <source>Μνήμη (PLU)</source>
        <translation>Memory (PLU)</translation>
    </message>
    <message>
        <source>Διάρκεια (ημέρες)</source>
        <translation>Duration (days)</translation>
    </message>
    <message>
        <source>Αρ. Ετικέτας</source>
        <translation>Label No.</translation>
    </message>
    <message>
        <source>Είδη Αποθήκης</source>
        <translation>Stock Items</translation>
    </message>
    <message>
        <source>Χώρα Προέλ/σης</source>
        <translation>Country of Origin</translation>
    </message>
    <message>
        <source>Ενεργό </source>
        <translation>Active </translation>
    </message>
    <message>
        <source>Διαθέσιμο </source>
        <translation>Available </translation>
    </message>
    <message>
        <source>Τεμαχιακό Είδος</source>
        <translation>Piece Item</translation>
    </message>
    <message>
        <source>Ενιαία τιμή σε όλα τα BarCode</source>
        <translation>One price on all barcodes</translation>
    </message>
    <message>
        <source>Ποσοστιαία διαχείριση έκπτωσης</source>
        <translation>Percentage discount handling</translation>
    </message>
    <message>
        <source>Τοπικό </source>
        <translation>Local </translation>
    </message>
    <message>
        <source>Ηλεκτρονικό Κατάστημα</source>
        <translation>E-shop</translation>
    </message>
    <message>
        <source>Κατηγορία εξαίρεσης ΦΠΑ</source>
        <translation>VAT exemption category</translation>
    </message>
    <message>
        <source>Είδος φόρου</source>
        <translation>Tax kind</translation>
    </message>
    <message>
        <source>Παρακρατούμενος Φόρος</source>
        <translation>Withholding Tax</translation>
    </message>
    <message>
        <source>Τέλη</source>
        <translation>Fees</translation>
    </message>
    <message>
        <source>Λοιποί Φόροι</source>
        <translation>Other Taxes</translation>
    </message>
    <message>
        <source>Χαρτόσημο</source>
        <translation>Stamp duty</translation>
    </message>
    <message>
        <source>Κατηγορία χαρακτηρισμού</source>
        <translation>Classification category</translation>
    </message>
    <message>
        <source>Τύπος χαρακτηρισμού</source>
        <translation>Classification type</translation>
    </message>
    <message>
        <source>Ψηφιακή πλατφόρμα</source>
        <translation>Digital platform</translation>
    </message>
    <message>
        <source>BarCode-Τιμές</source>
        <translation>Barcodes-Prices</translation>
    </message>
    <message>
        <source>Προσφορές</source>
        <translation>Offers</translation>
    </message>
    <message>
        <source>Ειδ.Τιμές Πελατών</source>
        <translation>Special Customer Prices</translation>
    </message>
    <message>
        <source>Ενιαία τιμή με το barcode</source>
        <translation>Same price as the barcode</translation>
    </message>
    <message>
        <source>Διόρθωση</source>
        <translation>Repair</translation>
    </message>
    <message>
        <source>Εκτύπωση Barcode</source>
        <translation>Print Barcode</translation>
    </message>
    <message>
        <source>Εκτύπωση Φόρμας-Ετικέτας  (Ctrl-P)</source>
        <translation>Print Form-Label  (Ctrl-P)</translation>
    </message>
    <message>
        <source>Λιαν.Τιμή</source>
        <translation>Retail Price</translation>
    </message>
    <message>
        <source>Χονδ.Τιμή</source>
        <translation>Wholesale Price</translation>
    </message>
    <message>
        <source>Πόντοι</source>
        <translation>Points</translation>
    </message>
    <message>
        <source>Έναρξη</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Λήξη</source>
        <translation>End</translation>
    </message>
    <message>
        <source>Ποσότητα Ετοίμου</source>
        <translation>Finished Quantity</translation>
    </message>
    <message>
        <source>Τοπικό</source>
        <translation>Local</translation>
    </message>
    <message>
        <source>Υπόλοιπο</source>
        <translation>Balance</translation>
    </message>
    <message>
        <source>Να αντικατασταθεί η συνοπτική περιγραφή σε όλα τα BarCode/Τιμές</source>
        <translation>Replace the short description on all barcodes/prices</translation>
    </message>
    <message>
        <source>Να αντικατασταθεί η συνοπτική περιγραφή σε όλα τις Προσφορές</source>
        <translation>Replace the short description on all offers</translation>
    </message>
    <message>
        <source>Να αντικατασταθεί η συνοπτική περιγραφή σε όλες τις Τιμές Πελάτη</source>
        <translation>Replace the short description on all customer prices</translation>
    </message>
    <message>
        <source>Η μνήμη </source>
        <translation>The memory </translation>
    </message>
    <message>
        <source> είναι ήδη καταχωρημένη στον κωδικό </source>
        <translation> is already stored on code </translation>
    </message>
    <message>
        <source>To Barcode </source>
        <translation>The barcode </translation>
    </message>
    <message>
        <source> είναι ήδη καταχωρημένο (</source>
        <translation> is already stored (</translation>
    </message>
    <message>
        <source>Έχει κινηθεί. Δεν μεταβάλεται</source>
        <translation>It has movements. It cannot be changed</translation>
    </message>
    <message>
        <source>Τιμή</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>Δημιουργία Barcode</source>
        <translation>Create Barcodes</translation>
    </message>
    <message>
        <source>Χρώμα/Μέγεθος</source>
        <translation>Colour/Size</translation>
    </message>
    <message>
        <source>Markup % Χονδρικής</source>
        <translation>Wholesale Markup %</translation>
    </message>
    <message>
        <source>Ημ/νία Ενδεικτικής</source>
        <translation>Recommended Price Date</translation>
    </message>
    <message>
        <source>Σταθερά</source>
        <translation>Fixed</translation>
    </message>
    <message>
        <source>Λοιπά</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>Στοιχεία-2</source>
        <translation>Details-2</translation>
    </message>
    <message>
        <source>Αποκοπή</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>Αντιγραφή</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Επικόλληση</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>Υπόλοιπα</source>
        <translation>Balances</translation>
    </message>
    <message>
        <source>Χρωματολόγιο</source>
        <translation>Colour Palettes</translation>
    </message>
    <message>
        <source>Εκπτ. %</source>
        <translation>Disc. %</translation>
    </message>
    <message>
        <source>Κρατήσεις</source>
        <translation>Deductions</translation>
    </message>
    <message>
        <source>Κωδ(</source>
        <translation>Code(</translation>
    </message>
    <message>
        <source>Ομάδα Πρόσθετων</source>
        <translation>Extras Group</translation>
    </message>
    <message>
        <source>Τμήμα Προετοιμασίας</source>
        <translation>Preparation Department</translation>
    </message>
    <message>
        <source>Εναλλακτικό Τμήμα Προετοιμασίας</source>
        <translation>Alternative Preparation Department</translation>
    </message>
    <message>
        <source>Κατηγορία Ζύγισης</source>
        <translation>Weighing Category</translation>
    </message>
    <message>
        <source>Ομάδα Ζύγισης</source>
        <translation>Weighing Group</translation>
    </message>
    <message>
        <source>Προμηθευτής</source>
        <translation>Supplier</translation>
    </message>
    <message>
        <source>Κατασκευαστής</source>
        <translation>Manufacturer</translation>
    </message>
    <message>
        <source>Κωδ/ση Κατασκευαστή</source>
        <translation>Manufacturer Code</translation>
    </message>
    <message>
        <source>Μονάδα Μέτρησης %1</source>
        <translation>Unit of Measure %1</translation>
    </message>
    <message>
        <source>Μονάδα Συσχέτισης</source>
        <translation>Related Unit</translation>
    </message>
    <message>
        <source>Κατηγορίες</source>
        <translation>Categories</translation>
    </message>
    <message>
        <source>Κωδ. Γονικού Είδους</source>
        <translation>Parent Item Code</translation>
    </message>
    <message>
        <source>Ειδικά</source>
        <translation>Special</translation>
    </message>
    <message>
        <source>Λογιστική Ομάδα</source>
        <translation>Accounting Group</translation>
    </message>
    <message>
        <source>Λογαριασμός Πωλήσεων</source>
        <translation>Sales Account</translation>
    </message>
    <message>
        <source>Λογαριασμός Αγορών</source>
        <translation>Purchases Account</translation>
    </message>
    <message>
        <source>Εστίαση</source>
        <translation>Food Service</translation>
    </message>
    <message>
        <source>Στοιχεία Ζύγισης</source>
        <translation>Weighing Data</translation>
    </message>
    <message>
        <source>Πληροφ.Συσκευών</source>
        <translation>Device Info</translation>
    </message>
    <message>
        <source>Οικονομικά</source>
        <translation>Financial</translation>
    </message>
    <message>
        <source>Μηνιαία Ανάλυση</source>
        <translation>Monthly Analysis</translation>
    </message>
    <message>
        <source>Περιοδική Ανάλυση</source>
        <translation>Periodic Analysis</translation>
    </message>
    <message>
        <source>Καρτέλα</source>
        <translation>Ledger</translation>
    </message>
    <message>
        <source>Εικόνα</source>
        <translation>Picture</translation>
    </message>
    <message>
        <source>Εικονίδιο</source>
        <translation>Icon</translation>
    </message>
    <message>
        <source>Υλικά</source>
        <translation>Materials</translation>
    </message>
    <message>
        <source>Τιμοκατάλογος</source>
        <translation>Price List</translation>
    </message>
    <message>
        <source>Ποσότητα Συσκευασίας</source>
        <translation>Package Quantity</translation>
    </message>
</context>
<context>
    <name>TItemIconPage</name>
    <message>
        <source>Εικoνίδια (*.ico *.bmp)</source>
        <translation>Icons (*.ico *.bmp)</translation>
    </message>
    <message>
        <source>Εικονίδια</source>
        <translation>Icons</translation>
    </message>
    <message>
        <source>Αυτόματη Εμφάνιση Πλήκτρου</source>
        <translation>Show Button Automatically</translation>
    </message>
    <message>
        <source>Χρώμα Πλήκτρου</source>
        <translation>Button Colour</translation>
    </message>
    <message>
        <source>Χρώμα Γραμμάτων</source>
        <translation>Text Colour</translation>
    </message>
</context>
<context>
    <name>TItemImagePage</name>
    <message>
        <source>Καθαρισμός</source>
        <translation>Clear</translation>
    </message>
</context>
<context>
    <name>TItemPicturePage</name>
    <message>
        <source>Εικόνες (*.jpg *.jpeg *.bmp *.ico);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;Bitmaps (*.bmp);;Icons (*.ico)</source>
        <translation>Pictures (*.jpg *.jpeg *.bmp *.ico);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;Bitmaps (*.bmp);;Icons (*.ico)</translation>
    </message>
    <message>
        <source>Σάρωση</source>
        <translation>Scan</translation>
    </message>
</context>
<context>
    <name>TItemSidePage</name>
    <message>
        <source>Η φόρμα δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση</source>
        <translation>The form is not yet available in this version</translation>
    </message>
</context>
<context>
    <name>TItemStatementPage</name>
    <message>
        <source>Από</source>
        <translation>From</translation>
    </message>
    <message>
        <source>Έως</source>
        <translation>To</translation>
    </message>
</context>
<context>
    <name>TKeyboardForm</name>
    <message>
        <source>Πληκτρολόγιο / Touch Screen</source>
        <translation>Keyboard / Touch Screen</translation>
    </message>
</context>
<context>
    <name>TMailForm</name>
    <message>
        <source>Επιλογή Εγγραφής</source>
        <translation>Select Record</translation>
    </message>
    <message>
        <source>Κωδικός</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Επωνυμία</source>
        <translation>Company name</translation>
    </message>
    <message>
        <source>ΑΦΜ</source>
        <translation>Tax No.</translation>
    </message>
    <message>
        <source>Αποστολή</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>Αποστολή Νέου Μηνύματος</source>
        <translation>Send New Message</translation>
    </message>
    <message>
        <source>Άκυρο</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Κοινοποίηση</source>
        <translation>Cc</translation>
    </message>
    <message>
        <source>Θέμα</source>
        <translation>Subject</translation>
    </message>
    <message>
        <source>Συνημμένο</source>
        <translation>Attachment</translation>
    </message>
    <message>
        <source>All Files (*)</source>
        <translation>All Files (*)</translation>
    </message>
    <message>
        <source>Δεν βρέθηκαν σχετικές εγγραφές</source>
        <translation>No matching records found</translation>
    </message>
    <message>
        <source>Η ηλεκτρονική διεύθυνση δεν είναι έγκυρη</source>
        <translation>The e-mail address is not valid</translation>
    </message>
</context>
<context>
    <name>TModuleBar</name>
    <message>
        <source>Ενότητες</source>
        <translation>Modules</translation>
    </message>
</context>
<context>
    <name>TMoveStockCost</name>
    <message>
        <source>Μεταφορά Κόστους Αποθήκης σε Αξία Απογραφής</source>
        <translation>Carry Stock Cost into Inventory Value</translation>
    </message>
    <message>
        <source>Η διαδικασία αυτή αντικαθιστά την αξία απογραφής της επόμενης χρήσης με το κόστος υπόλοιπου της τρέχουσας. Δεν επηρεάζει τις ποσότητες, αλλά μόνο την αξία </source>
        <translation>This job replaces the inventory value of the next fiscal year with the cost of the current balance. It does not change quantities, only the value </translation>
    </message>
    <message>
        <source>Τρέχουσα Χρήση</source>
        <translation>Current Fiscal Year</translation>
    </message>
    <message>
        <source>Επόμενη Χρήση</source>
        <translation>Next Fiscal Year</translation>
    </message>
    <message>
        <source>Δεν έχει ορισθεί περίοδος χρήσης</source>
        <translation>No fiscal period has been defined</translation>
    </message>
    <message>
        <source>ΠΡΟΣΟΧΗ. Η αξία απογραφής θα αντικατασταθεί. Επιβεβαίωση</source>
        <translation>WARNING. The inventory value will be replaced. Confirm</translation>
    </message>
</context>
<context>
    <name>TMultiSelector</name>
    <message>
        <source>Επιλογή</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>Επιλογή Όλων</source>
        <translation>Select All</translation>
    </message>
</context>
<context>
    <name>TParentForm</name>
    <message>
        <source>Δεν υπάρχει ορισμένη περίοδος χρήσης (έτος) για την ημερομηνία</source>
        <translation>There is no fiscal year defined for the date</translation>
    </message>
    <message>
        <source>Δεν έχει εκτελεστεί η εργασία ενημέρωσης ΦΠΑ<byte value="xd"/>
Βοηθητικά/Αρχεία/Επανενημέρωση ΦΠΑ κινήσεων</source>
        <translation>The VAT update job has not been run<byte value="xd"/>
Utilities/Files/VAT update of transactions</translation>
    </message>
    <message>
        <source>Υπάρχουν εκκρεμή παραστατικά για αποστολή στην ΑΑΔΕ.</source>
        <translation>There are documents pending transmission to the tax authority.</translation>
    </message>
    <message>
        <source>Υπάρχουν εκκρεμή παραστατικά για αποστολή στον Πάροχο.</source>
        <translation>There are documents pending transmission to the provider.</translation>
    </message>
    <message>
        <source>Να δημιουργηθεί αντίγραφο ασφαλείας;</source>
        <translation>Create a backup?</translation>
    </message>
    <message>
        <source>Δεν έχει εκτελεστεί η εργασία ενημέρωσης ΦΠΑ<byte value="xd"/>
Η εργασία «Επανενημέρωση ΦΠΑ κινήσεων» δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση.</source>
        <translation>The VAT update job has not been run<byte value="xd"/>
The job "VAT Re-update of Transactions" is not yet available in this version.</translation>
    </message>
</context>
<context>
    <name>TPeriodPreviewForm</name>
    <message>
        <source>Προηγούμενη Εγγραφή</source>
        <translation>Previous Record</translation>
    </message>
    <message>
        <source>Επόμενη Εγγραφή</source>
        <translation>Next Record</translation>
    </message>
    <message>
        <source>Καρτέλα από </source>
        <translation>Ledger from </translation>
    </message>
    <message>
        <source> έως </source>
        <translation> to </translation>
    </message>
</context>
<context>
    <name>TPrinterItemForm</name>
    <message>
        <source>Τιμή Προσφοράς</source>
        <translation>Offer Price</translation>
    </message>
    <message>
        <source>Ορισμός παραμέτρων ως προεπιλογή</source>
        <translation>Make these parameters the default</translation>
    </message>
    <message>
        <source>Εκτύπωση Φόρμας (Ετικέττας)</source>
        <translation>Print Form (Label)</translation>
    </message>
    <message>
        <source>Περιγραφή</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Φορ. Κωδικός</source>
        <translation>Tax Code</translation>
    </message>
    <message>
        <source>Barcode</source>
        <translation>Barcode</translation>
    </message>
    <message>
        <source>Τιμή</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>Εκτυπωτής</source>
        <translation>Printer</translation>
    </message>
    <message>
        <source>Φόρμα ετικέτας</source>
        <translation>Label form</translation>
    </message>
    <message>
        <source>Αριθμός ετικεττών</source>
        <translation>Number of labels</translation>
    </message>
    <message>
        <source>Ετικέττα είδους</source>
        <translation>Item label</translation>
    </message>
</context>
<context>
    <name>TPrinterItemForm2</name>
    <message>
        <source>Εκτύπωση Φόρμας (Ετικέττας)</source>
        <translation>Print Form (Label)</translation>
    </message>
    <message>
        <source>Εκτυπωτής</source>
        <translation>Printer</translation>
    </message>
    <message>
        <source>Φόρμα ετικέτας</source>
        <translation>Label form</translation>
    </message>
    <message>
        <source>Αριθμός ετικεττών</source>
        <translation>Number of labels</translation>
    </message>
    <message>
        <source>Ετικέτα είδους</source>
        <translation>Item label</translation>
    </message>
</context>
<context>
    <name>TProductListForm</name>
    <message>
        <source>Λοιπά Παραστατικά</source>
        <translation>Other Documents</translation>
    </message>
    <message>
        <source>Α/Α</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>Ημερ/νία</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Παραστ/κό</source>
        <translation>Document</translation>
    </message>
    <message>
        <source>Αιτιολογία</source>
        <translation>Reason</translation>
    </message>
    <message>
        <source>Κωδικός</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Επωνυμία</source>
        <translation>Company name</translation>
    </message>
    <message>
        <source>Τα παραστατικά παραγωγής δεν είναι ακόμη διαθέσιμα σε αυτή την έκδοση</source>
        <translation>Production documents are not yet available in this version</translation>
    </message>
</context>
<context>
    <name>TProductMass</name>
    <message>
        <source>Μαζική Παραγωγή</source>
        <translation>Mass Production</translation>
    </message>
    <message>
        <source>Ημερομηνία Απο</source>
        <translation>Date From</translation>
    </message>
    <message>
        <source>Εως</source>
        <translation>To</translation>
    </message>
    <message>
        <source>Παραστατικά</source>
        <translation>Documents</translation>
    </message>
    <message>
        <source>Τα παραστατικά παραγωγής δεν είναι ακόμη διαθέσιμα σε αυτή την έκδοση</source>
        <translation>Production documents are not yet available in this version</translation>
    </message>
    <message>
        <source>Καταμέτρηση κινήσεων στο χρονικό διάστημα</source>
        <translation>Count movements in the period</translation>
    </message>
    <message>
        <source>Δημιουργία παραστατικών</source>
        <translation>Create documents</translation>
    </message>
    <message>
        <source>Η εργασία απέτυχε</source>
        <translation>The job failed</translation>
    </message>
</context>
<context>
    <name>TProductPrmFrm</name>
    <message>
        <source>Παράμετροι Παραγωγής</source>
        <translation>Production Parameters</translation>
    </message>
    <message>
        <source>Προτεινόμενη σειρά </source>
        <translation>Default series </translation>
    </message>
</context>
<context>
    <name>TPurchaceLastPriceForm</name>
    <message>
        <source>Τελευταίες Αγορές</source>
        <translation>Latest Purchases</translation>
    </message>
    <message>
        <source>Προμηθευτής</source>
        <translation>Supplier</translation>
    </message>
    <message>
        <source>Επωνυμία Προμηθευτή</source>
        <translation>Supplier Name</translation>
    </message>
    <message>
        <source>Ημερ/νία</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Τελ.Τιμή Αγοράς</source>
        <translation>Last Purch. Price</translation>
    </message>
    <message>
        <source>Καθαρή Τιμή</source>
        <translation>Net Price</translation>
    </message>
    <message>
        <source>Η φόρμα δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση</source>
        <translation>The form is not yet available in this version</translation>
    </message>
</context>
<context>
    <name>TPurchasePrmForm</name>
    <message>
        <source>Υπολογισμός κέρδους / Markup στην τιμή πώλησης       </source>
        <translation>Profit / markup on the sales price       </translation>
    </message>
    <message>
        <source>Η έκπτωση στο σύνολο επηρεάζει το κόστος αγοράς           </source>
        <translation>The total discount affects the purchase cost           </translation>
    </message>
    <message>
        <source>Η έκπτωση στη γραμμή είδους επηρεάζει το κόστος αγοράς           </source>
        <translation>The item line discount affects the purchase cost           </translation>
    </message>
    <message>
        <source>Παράμετροι Αγορών</source>
        <translation>Purchase Parameters</translation>
    </message>
    <message>
        <source>Προτεινόμενη σειρά</source>
        <translation>Default series</translation>
    </message>
    <message>
        <source>Προτεινόμενος προμηθευτής</source>
        <translation>Default supplier</translation>
    </message>
    <message>
        <source>Γενικές</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Επανακοστολόγηση λιανικής τιμής πώλησης</source>
        <translation>Reprice the retail sales price</translation>
    </message>
    <message>
        <source>Εκτύπωση ετικετών ραφιού στο τέλος της επανακοστολόγησης</source>
        <translation>Print shelf labels at the end of the repricing</translation>
    </message>
    <message>
        <source>Ενεργοποίηση ειδικών τιμοκαταλόγων πελατών</source>
        <translation>Enable special customer price lists</translation>
    </message>
    <message>
        <source>Επανακοστολόγηση χονδρικής τιμής πώλησης</source>
        <translation>Reprice the wholesale price</translation>
    </message>
    <message>
        <source>Εμφάνιση ανάλυση κερδοφορίας στο τέλος της επανακοστολόγησης</source>
        <translation>Show the profitability analysis at the end of the repricing</translation>
    </message>
    <message>
        <source>Επανακοστολόγηση τιμών πώλησης    </source>
        <translation>Reprice sales prices    </translation>
    </message>
</context>
<context>
    <name>TRepair1Form</name>
    <message>
        <source>Να διορθωθούν οι προβληματικές εγγραφές</source>
        <translation>Repair the faulty records</translation>
    </message>
    <message>
        <source>Σφάλματα</source>
        <translation>Errors</translation>
    </message>
    <message>
        <source>Έλεγχος - Διόρθωση Αρχείων</source>
        <translation>Check - Repair Files</translation>
    </message>
    <message>
        <source>Έλεγχος για barcode που δεν ανοίκουν σε είδος</source>
        <translation>Check for barcodes that belong to no item</translation>
    </message>
    <message>
        <source>Έλεγχος για barcode που δεν μπορούν να ενεργοποιηθούν</source>
        <translation>Check for barcodes that cannot be activated</translation>
    </message>
    <message>
        <source>Έλεγχος παρ/κών για διεγραμένες τιμές ειδών</source>
        <translation>Check documents for deleted item prices</translation>
    </message>
    <message>
        <source>Έλεγχος για είδη που δέν έχουν barcode</source>
        <translation>Check for items without a barcode</translation>
    </message>
    <message>
        <source>Έλεγχος ασυμφωνίας τμήματος ανάμεσα σε είδος και barcode</source>
        <translation>Check department mismatch between item and barcode</translation>
    </message>
    <message>
        <source>Έλεγχος ασυμφωνίας ΦΠΑ ανάμεσα σε είδος και barcode</source>
        <translation>Check VAT mismatch between item and barcode</translation>
    </message>
    <message>
        <source>Έλεγχος παραστατικών</source>
        <translation>Document check</translation>
    </message>
    <message>
        <source>Έλεγχος πολλαπλών κωδικών λογιστικής σε πελάτες</source>
        <translation>Check for multiple ledger codes on customers</translation>
    </message>
    <message>
        <source>Επιβεβαίωση </source>
        <translation>Confirmation </translation>
    </message>
    <message>
        <source>Σφάλμα</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Τύπος Σφάλματος</source>
        <translation>Error Type</translation>
    </message>
    <message>
        <source>Εγγραφή</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>Σχόλιο</source>
        <translation>Comment</translation>
    </message>
    <message>
        <source>Κατάσταση</source>
        <translation>Status</translation>
    </message>
</context>
<context>
    <name>TRepairRun</name>
    <message>
        <source>Δεν υπάρχει αναφορά τιμής είδους</source>
        <translation>No item price reference</translation>
    </message>
    <message>
        <source>Δεν υπάρχει αναφορά είδους</source>
        <translation>No item reference</translation>
    </message>
    <message>
        <source>Πεδίο KK null</source>
        <translation>Field KK null</translation>
    </message>
    <message>
        <source>Πεδίο KK Παραστατικό / Σειρά / Τύπος κίνησης</source>
        <translation>Field KK Document / Series / Movement type</translation>
    </message>
    <message>
        <source>Σειρά παραστατικού</source>
        <translation>Document series</translation>
    </message>
    <message>
        <source>Λογαριασμός</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>Τύπος παραστατικού</source>
        <translation>Document type</translation>
    </message>
    <message>
        <source>Τύπος λογαριασμού</source>
        <translation>Account type</translation>
    </message>
    <message>
        <source>Αξία Ανάλυσης ειδών</source>
        <translation>Item analysis value</translation>
    </message>
</context>
<context>
    <name>TResetPasswordForm</name>
    <message>
        <source>Επιλογή αρχείου ασφαλείας</source>
        <translation>Choose security file</translation>
    </message>
    <message>
        <source>Κλειδί ταυτοποίησης</source>
        <translation>Identification key</translation>
    </message>
    <message>
        <source>Ταυτοποίηση και επαναφορά κωδικού</source>
        <translation>Identify and reset password</translation>
    </message>
</context>
<context>
    <name>TSalesCommitionFrm</name>
    <message>
        <source>Προμήθειες πωλητών</source>
        <translation>Seller Commissions</translation>
    </message>
    <message>
        <source>Κωδικός</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Όνομα</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Ομάδα</source>
        <translation>Group</translation>
    </message>
    <message>
        <source>Προμήθεια</source>
        <translation>Commission</translation>
    </message>
    <message>
        <source>Κεντρικό Ποσοστό Προμήθειας Πωλητή</source>
        <translation>Central Seller Commission Rate</translation>
    </message>
</context>
<context>
    <name>TSalesPrmForm</name>
    <message>
        <source>Παράμετροι Πωλήσεων</source>
        <translation>Sales Parameters</translation>
    </message>
    <message>
        <source>Αλλαγή γραμμής μετά την επιλογή είδους </source>
        <translation>New line after choosing an item </translation>
    </message>
    <message>
        <source>Ποσότητα-2</source>
        <translation>Quantity-2</translation>
    </message>
    <message>
        <source>Υπολογισμός εναλλακτικού τιμοκαταλόγου με ποσοστό</source>
        <translation>Alternative price list by percentage</translation>
    </message>
    <message>
        <source>Υπολογισμός ποσότητας από αξία  (πχ Πρατήρια Καυσίμων)</source>
        <translation>Quantity from amount  (e.g. fuel stations)</translation>
    </message>
    <message>
        <source>Προτεινόμενη σειρά</source>
        <translation>Default series</translation>
    </message>
    <message>
        <source>Προτεινόμενος πελάτης</source>
        <translation>Default customer</translation>
    </message>
    <message>
        <source>Δεν βρέθηκαν σχετικές εγγραφές</source>
        <translation>No matching records found</translation>
    </message>
</context>
<context>
    <name>TSearchLookUpForm</name>
    <message>
        <source>Αναζήτηση</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Κωδικός</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Περιγραφή</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Δεν βρέθηκαν σχετικές εγγραφές</source>
        <translation>No matching records found</translation>
    </message>
</context>
<context>
    <name>TSelectUserForm</name>
    <message>
        <source>Ξέχασα τον κωδικό πρόσβασης</source>
        <translation>I forgot the password</translation>
    </message>
    <message>
        <source>Επιλογή Χειριστή</source>
        <translation>Select Operator</translation>
    </message>
    <message>
        <source>Κωδικός</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Όνομα</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Κωδικός πρόσβασης</source>
        <translation>Password</translation>
    </message>
</context>
<context>
    <name>TSellerForm</name>
    <message>
        <source>Πωλητές</source>
        <translation>Sellers</translation>
    </message>
    <message>
        <source>Ναι</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Όχι</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Κωδικός</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Όνομα</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Προμ.%</source>
        <translation>Comm.%</translation>
    </message>
    <message>
        <source>Κωδ.Λογ.</source>
        <translation>Ledger Code</translation>
    </message>
    <message>
        <source>Ενεργός</source>
        <translation>Active</translation>
    </message>
</context>
<context>
    <name>TSellerSalesPrmFrm</name>
    <message>
        <source>Παράμετροι Πωλήσεων Πωλητών</source>
        <translation>Seller Sales Parameters</translation>
    </message>
    <message>
        <source>Επιλογή Ομάδας Προμηθειών</source>
        <translation>Choose Commission Group</translation>
    </message>
    <message>
        <source>Ομάδα</source>
        <translation>Group</translation>
    </message>
</context>
<context>
    <name>TShortCutForm</name>
    <message>
        <source>Επεξεργασία Συντόμευσης</source>
        <translation>Edit Shortcut</translation>
    </message>
    <message>
        <source>Όνομα συντόμευσης</source>
        <translation>Shortcut name</translation>
    </message>
    <message>
        <source>Φόρμα</source>
        <translation>Form</translation>
    </message>
</context>
<context>
    <name>TShortcutList</name>
    <message>
        <source>Άνοιγμα</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Προσθήκη</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Διαγραφή</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Διαγραφή όλων</source>
        <translation>Delete all</translation>
    </message>
    <message>
        <source>Μετονομασία</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>Επεξεργασία</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Να διαγραφεί η συντόμευση;</source>
        <translation>Delete the shortcut?</translation>
    </message>
    <message>
        <source>Να διαγραφούν οι συντομεύσεις;</source>
        <translation>Delete the shortcuts?</translation>
    </message>
</context>
<context>
    <name>TSplashForm</name>
    <message>
        <source>Παρακαλώ Περιμένετε</source>
        <translation>Please Wait</translation>
    </message>
    <message>
        <source>Γίνονται Εργασίες</source>
        <translation>Work in progress</translation>
    </message>
</context>
<context>
    <name>TSuperVisorForm</name>
    <message>
        <source>Πολύ αδύναμος</source>
        <translation>Very weak</translation>
    </message>
    <message>
        <source>Αδύναμος</source>
        <translation>Weak</translation>
    </message>
    <message>
        <source>Καλός</source>
        <translation>Good</translation>
    </message>
    <message>
        <source>Δυνατός</source>
        <translation>Strong</translation>
    </message>
    <message>
        <source>Πολύ δυνατός</source>
        <translation>Very strong</translation>
    </message>
    <message>
        <source>Κωδικός πρόσβασης διαχειριστή</source>
        <translation>Supervisor password</translation>
    </message>
    <message>
        <source>Ελάχιστες απαιτήσεις</source>
        <translation>Minimum requirements</translation>
    </message>
    <message>
        <source>1. Ελάχιστο μήκος κωδικού 8 χαρακτήρες</source>
        <translation>1. Minimum password length 8 characters</translation>
    </message>
    <message>
        <source>2. Ο κωδικός  πρέπει να περιέχει τουλάχιστον 1 γράμμα και 1 αριθμό</source>
        <translation>2. The password must contain at least 1 letter and 1 digit</translation>
    </message>
    <message>
        <source>3. Ειδικοί χαρακτήρες που επιτρέπονται ( ) ! @ # $ &amp; - .</source>
        <translation>3. Special characters allowed ( ) ! @ # $ &amp; - .</translation>
    </message>
    <message>
        <source>4. Υποστήριξη πεζών και κεφαλαίων γραμμάτων</source>
        <translation>4. Lower and upper case letters supported</translation>
    </message>
    <message>
        <source>5. Υποστήριξη μόνο λατινικών χαρακτήρων</source>
        <translation>5. Latin characters only</translation>
    </message>
    <message>
        <source>Κωδικός</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Κωδικός πρόσβασης</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Επιβεβαίωση</source>
        <translation>Confirmation</translation>
    </message>
    <message>
        <source>Δεν έχει επιλεγεί χρήστης. </source>
        <translation>No user selected. </translation>
    </message>
    <message>
        <source>Ο κωδικός πρόσβασης δεν πληρεί τις ελάχιστες απαιτήσεις. </source>
        <translation>The password does not meet the minimum requirements. </translation>
    </message>
    <message>
        <source>Ο κωδικός πρόσβασης δεν επαληθεύτηκε</source>
        <translation>The password was not confirmed</translation>
    </message>
    <message>
        <source>Δημιουργία αρχείου ασφαλείας</source>
        <translation>Create security file</translation>
    </message>
    <message>
        <source>Ορίστε τους κωδικούς των χρηστών</source>
        <translation>Set the users&apos; passwords</translation>
    </message>
</context>
<context>
    <name>TSupplierForm</name>
    <message>
        <source>Προμηθευτές</source>
        <translation>Suppliers</translation>
    </message>
</context>
<context>
    <name>TSupplierPrmForm</name>
    <message>
        <source>Ειδικές Παράμετροι Προμηθευτών</source>
        <translation>Supplier Special Parameters</translation>
    </message>
    <message>
        <source>Εμφάνιση σε καρτέλες, των πιστωτικών υπολοίπων με θετικό πρόσημο</source>
        <translation>Show credit balances with a positive sign in ledgers</translation>
    </message>
    <message>
        <source>Αυτόματη έκπτωση του προμηθευτή στο Σύνολο</source>
        <translation>Automatic supplier discount on the total</translation>
    </message>
</context>
<context>
    <name>TSystemInformation</name>
    <message>
        <source>Πληροφορίες Συστήματος</source>
        <translation>System Information</translation>
    </message>
    <message>
        <source>Αντιγραφή</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Αποθήκευση αρχείου (Ctrl + S)</source>
        <translation>Save file (Ctrl + S)</translation>
    </message>
    <message>
        <source>Πρόβλημα κατα την αποθήκευση του αρχείου!</source>
        <translation>Problem saving the file!</translation>
    </message>
    <message>
        <source>Αρχεία κειμένου</source>
        <translation>Text files</translation>
    </message>
    <message>
        <source>Όλα τα αρχεία</source>
        <translation>All files</translation>
    </message>
</context>
<context>
    <name>TTaskTimer</name>
    <message>
        <source>Ενημέρωση πωλήσεων OK-Markets . . .</source>
        <translation>Updating OK-Markets sales . . .</translation>
    </message>
    <message>
        <source>Ενημέρωση λογιστικής OK-Markets . . .</source>
        <translation>Updating OK-Markets accounting . . .</translation>
    </message>
</context>
<context>
    <name>TUtilFClearForm</name>
    <message>
        <source>Καθαρισμός Αρχείων</source>
        <translation>Clear Files</translation>
    </message>
    <message>
        <source>Διαγραφή</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Προσοχή. Οριστική διαγραφή αρχείων εφαρμογής.<byte value="xd"/>
Επιβεβαίωση ;</source>
        <translation>Warning. Permanent deletion of application files.<byte value="xd"/>
Confirm ?</translation>
    </message>
</context>
<context>
    <name>TUtilFSizeForm</name>
    <message>
        <source>Πληρότητα Αρχείων</source>
        <translation>File Fill Level</translation>
    </message>
    <message>
        <source>Αρχείο</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Εγγραφές</source>
        <translation>Records</translation>
    </message>
</context>
<context>
    <name>TVatForm</name>
    <message>
        <source>Κατηγορίες ΦΠΑ</source>
        <translation>VAT Categories</translation>
    </message>
    <message>
        <source>Κωδικός</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>ΦΠΑ %</source>
        <translation>VAT %</translation>
    </message>
    <message>
        <source>ΦΠΑ% (Νήσων)</source>
        <translation>VAT% (Islands)</translation>
    </message>
    <message>
        <source>Μη αποδεκτός κωδικός ΦΠΑ</source>
        <translation>VAT code not accepted</translation>
    </message>
</context>
<context>
    <name>TWindowListDialog</name>
    <message>
        <source>Ενεργά Παράθυρα</source>
        <translation>Active Windows</translation>
    </message>
    <message>
        <source>Διαθέσιμα Παράθυρα</source>
        <translation>Available Windows</translation>
    </message>
</context>
<context>
    <name>T_AboutBox</name>
    <message>
        <source>Εφαρμογή</source>
        <translation>Application</translation>
    </message>
    <message>
        <source>Έκδοση :</source>
        <translation>Version :</translation>
    </message>
    <message>
        <source>Ταυτότητα εφαρμογής</source>
        <translation>About the application</translation>
    </message>
</context>
<context>
    <name>T_AuxForm</name>
    <message>
        <source>Ενεργοποίηση Εγγραφής</source>
        <translation>Activate Record</translation>
    </message>
</context>
<context>
    <name>T_BForm</name>
    <message>
        <source>Αποδοχή</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;Ακύρωση</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>&amp;Επεξεργασία</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>&amp;Αναίρεση</source>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <source>&amp;Επανάληψη</source>
        <translation>&amp;Repeat</translation>
    </message>
    <message>
        <source>Απο&amp;κοπή</source>
        <translation>Cu&amp;t</translation>
    </message>
    <message>
        <source>Αντι&amp;γραφή</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>&amp;Επικόλληση</source>
        <translation>&amp;Paste</translation>
    </message>
    <message>
        <source>Ειδική επικόλληση</source>
        <translation>Paste Special</translation>
    </message>
    <message>
        <source>&amp;Εύρεση</source>
        <translation>&amp;Find</translation>
    </message>
    <message>
        <source>&amp;Αντικατάσταση</source>
        <translation>R&amp;eplace</translation>
    </message>
    <message>
        <source>&amp;Μετάβαση</source>
        <translation>&amp;Go To</translation>
    </message>
    <message>
        <source>&amp;Σύνδεσμοι</source>
        <translation>&amp;Links</translation>
    </message>
    <message>
        <source>&amp;Αντικείμενο</source>
        <translation>&amp;Object</translation>
    </message>
</context>
<context>
    <name>T_BackUpForm</name>
    <message>
        <source>Αντίγραφα Ασφαλείας (Backup)</source>
        <translation>Backups</translation>
    </message>
    <message>
        <source>Αρχείο Backup</source>
        <translation>Backup file</translation>
    </message>
    <message>
        <source>Αρχεία Backup</source>
        <translation>Backup files</translation>
    </message>
</context>
<context>
    <name>T_ConvForm</name>
    <message>
        <source>Προετοιμασία Αρχείων Εφαρμογής</source>
        <translation>Preparing Application Files</translation>
    </message>
    <message>
        <source>Παρακαλώ περιμένετε ...</source>
        <translation>Please wait ...</translation>
    </message>
    <message>
        <source>Προβολή</source>
        <translation>View</translation>
    </message>
    <message>
        <source>Η τρέχουσα έκδοση είναι κατά πολύ νεώτερη της προηγούμενης.<byte value="xd"/>
Θα πρέπει να εγκατασταθούν ενδιάμεσες εκδόσεις<byte value="xd"/>
Η εφαρμογή διακόπτεται</source>
        <translation>The current version is much newer than the previous one.</translation>
    </message>
    <message>
        <source>Πρόβλημα κατά το Conversion <byte value="xd"/>
<byte value="xd"/>
</source>
        <translation>Problem during the conversion </translation>
    </message>
    <message>
        <source>Η εφαρμογή διακόπτεται</source>
        <translation>The application will stop</translation>
    </message>
</context>
<context>
    <name>T_Dialog1Form</name>
    <message>
        <source>&amp;Ναι</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>&amp;Οχι</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>&amp;Ακυρο</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>O&amp;K</source>
        <translation>O&amp;K</translation>
    </message>
</context>
<context>
    <name>T_FilterForm</name>
    <message>
        <source>Πεδίο</source>
        <translation>Field</translation>
    </message>
    <message>
        <source>Κριτήρια σε ισχύ</source>
        <translation>Active criteria</translation>
    </message>
    <message>
        <source>Προσθήκη</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Διαγραφή</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Τελεστής</source>
        <translation>Operator</translation>
    </message>
    <message>
        <source>Τιμή</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>  Καθαρισμός</source>
        <translation>  Clear</translation>
    </message>
    <message>
        <source>Κριτήρια Επιλογής Εγγραφών</source>
        <translation>Record Selection Criteria</translation>
    </message>
    <message>
        <source>=   (ίσο)</source>
        <translation>=   (equal)</translation>
    </message>
    <message>
        <source>&gt;= (μεγαλ. / ίσο)</source>
        <translation>&gt;= (greater / equal)</translation>
    </message>
    <message>
        <source>&gt;   (μεγαλύτερο)</source>
        <translation>&gt;   (greater)</translation>
    </message>
    <message>
        <source>&lt;= (μικρ. / ίσο)</source>
        <translation>&lt;= (less / equal)</translation>
    </message>
    <message>
        <source>&lt;   (μικρότερο)</source>
        <translation>&lt;   (less)</translation>
    </message>
    <message>
        <source>&lt;&gt; (διάφορο)</source>
        <translation>&lt;&gt; (not equal)</translation>
    </message>
    <message>
        <source>is null (κενό)</source>
        <translation>is null (empty)</translation>
    </message>
</context>
<context>
    <name>T_GenBase</name>
    <message>
        <source>Δεν επιτρέπεται καταχώρηση νέων εγγραφών</source>
        <translation>Adding new records is not allowed</translation>
    </message>
    <message>
        <source>Δεν επιτρέπεται μεταβολή εγγραφών</source>
        <translation>Changing records is not allowed</translation>
    </message>
    <message>
        <source>Δεν επιτρέπεται προβολή εγγραφών</source>
        <translation>Viewing records is not allowed</translation>
    </message>
    <message>
        <source>Δεν επιτρέπεται διαγραφή εγγραφών</source>
        <translation>Deleting records is not allowed</translation>
    </message>
    <message>
        <source>Να διαγραφεί η εγγραφή ;</source>
        <translation>Delete the record ?</translation>
    </message>
    <message>
        <source>Να ακυρωθεί η εγγραφή ;</source>
        <translation>Cancel the record ?</translation>
    </message>
    <message>
        <source>Να ακυρωθούν οι μεταβολές ;</source>
        <translation>Cancel the changes ?</translation>
    </message>
    <message>
        <source>Να καταχωρηθεί η εγγραφή;</source>
        <translation>Save the record?</translation>
    </message>
    <message>
        <source>Να ακυρωθεί η καταχώρηση;</source>
        <translation>Cancel the entry?</translation>
    </message>
    <message>
        <source>Να καταχωρηθούν οι μεταβολές;</source>
        <translation>Save the changes?</translation>
    </message>
    <message>
        <source>Δεν βρέθηκαν σχετικές εγγραφές</source>
        <translation>No matching records found</translation>
    </message>
    <message>
        <source>Ανεπαρκή στοιχεία: </source>
        <translation>Insufficient data: </translation>
    </message>
    <message>
        <source>Λανθασμένα ή ανεπαρκή στοιχεία</source>
        <translation>Wrong or insufficient data</translation>
    </message>
</context>
<context>
    <name>T_GenDbForm</name>
    <message>
        <source>Ενεργοποίηση Εγγραφής</source>
        <translation>Activate Record</translation>
    </message>
    <message>
        <source>Επιλογή εκτύπωσης</source>
        <translation>Choose report</translation>
    </message>
    <message>
        <source>Οι εκτυπώσεις χρήστη δεν είναι ακόμη διαθέσιμες σε αυτή την έκδοση</source>
        <translation>User reports are not yet available in this version</translation>
    </message>
</context>
<context>
    <name>T_GenForm</name>
    <message>
        <source>Εργασίες</source>
        <translation>Jobs</translation>
    </message>
    <message>
        <source>Νέα Εγγραφή</source>
        <translation>New Record</translation>
    </message>
    <message>
        <source>Μεταβολή Εγγραφής</source>
        <translation>Edit Record</translation>
    </message>
    <message>
        <source>Διαγραφή Εγγραφής</source>
        <translation>Delete Record</translation>
    </message>
    <message>
        <source>Προβολή Εγγραφής</source>
        <translation>View Record</translation>
    </message>
    <message>
        <source>Αναζήτηση (F3)</source>
        <translation>Search (F3)</translation>
    </message>
    <message>
        <source>Διαγραφή Εγγραφής (Ctrl-Del)</source>
        <translation>Delete Record (Ctrl-Del)</translation>
    </message>
    <message>
        <source>Αποκοπή</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>Αντιγραφή</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Επικόλληση</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>Λίστα Εγγραφών (F5)</source>
        <translation>Record List (F5)</translation>
    </message>
    <message>
        <source>Διαγραφή Γραμμής</source>
        <translation>Delete Line</translation>
    </message>
    <message>
        <source>Εκτύπωση (Ctrl-P)</source>
        <translation>Print (Ctrl-P)</translation>
    </message>
    <message>
        <source>Μεταφορά Δεδομένων σε Excel</source>
        <translation>Export Data to Excel</translation>
    </message>
    <message>
        <source>Συντόμευση</source>
        <translation>Shortcut</translation>
    </message>
    <message>
        <source>Προηγούμενη Εγγραφή</source>
        <translation>Previous Record</translation>
    </message>
    <message>
        <source>Επόμενη Εγγραφή</source>
        <translation>Next Record</translation>
    </message>
    <message>
        <source>Επιλογή εργασίας (F10)</source>
        <translation>Choose job (F10)</translation>
    </message>
    <message>
        <source>Επιλογές</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Νέα εγγραφή</source>
        <translation>New record</translation>
    </message>
    <message>
        <source>Διαγραφή εγγραφής</source>
        <translation>Delete record</translation>
    </message>
    <message>
        <source>Διαγραφή</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Οι συντομεύσεις δεν είναι ακόμη διαθέσιμες σε αυτή την έκδοση</source>
        <translation>Shortcuts are not yet available in this version</translation>
    </message>
    <message>
        <source>Καταχώρηση</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Μεταβολή</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Προβολή</source>
        <translation>View</translation>
    </message>
    <message>
        <source>Αναζήτηση</source>
        <translation>Search</translation>
    </message>
</context>
<context>
    <name>T_ListForm</name>
    <message>
        <source>Επιλογή Εγγραφής</source>
        <translation>Select Record</translation>
    </message>
</context>
<context>
    <name>T_MainForm</name>
    <message>
        <source>Ανεπαρκή στοιχεία: </source>
        <translation>Insufficient data: </translation>
    </message>
    <message>
        <source> Εργαλεία Εφαρμογής</source>
        <translation> Application Tools</translation>
    </message>
    <message>
        <source>       Συντομεύσεις εφαρμογής</source>
        <translation>       Application Shortcuts</translation>
    </message>
    <message>
        <source>       Ημερολόγιο</source>
        <translation>       Calendar</translation>
    </message>
    <message>
        <source>&amp;Παράθυρα</source>
        <translation>&amp;Windows</translation>
    </message>
    <message>
        <source>Κλιμακωτή Παράθεση</source>
        <translation>Cascade</translation>
    </message>
    <message>
        <source>Διαδοχική Παράθεση</source>
        <translation>Tile</translation>
    </message>
    <message>
        <source>Ελαχιστοποίηση Όλων</source>
        <translation>Minimize All</translation>
    </message>
    <message>
        <source>Μεγιστοποίηση Όλων</source>
        <translation>Restore All</translation>
    </message>
    <message>
        <source>Ευθυγράμμιση (Ελαχισ/μένων)</source>
        <translation>Arrange Icons</translation>
    </message>
    <message>
        <source>Κλείσιμο Όλων</source>
        <translation>Close All</translation>
    </message>
    <message>
        <source>Ενεργά Παράθυρα</source>
        <translation>Active Windows</translation>
    </message>
    <message>
        <source>&amp;Βοήθεια</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>&amp;Ταυτότητα Εφαρμογής</source>
        <translation>&amp;About</translation>
    </message>
    <message>
        <source>Πληροφορίες Συστήματος</source>
        <translation>System Information</translation>
    </message>
    <message>
        <source>Πληροφορίες  Χρηστών</source>
        <translation>User Information</translation>
    </message>
    <message>
        <source>Επιλογές</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>&amp;Γραμματοσειρά</source>
        <translation>&amp;Font</translation>
    </message>
    <message>
        <source>&amp;Έξοδος</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>Η εφαρμογή διακόπτεται</source>
        <translation>The application will stop</translation>
    </message>
    <message>
        <source>Μη υποστηριζόμενη έκδοση Firebird.<byte value="xd"/>
Η εφαρμογή διακόπτεται.</source>
        <translation>Unsupported Firebird version.<byte value="xd"/>
The application will stop.</translation>
    </message>
    <message>
        <source>Μη υποστηριζόμενη έκδοση αρχείου βάσης.<byte value="xd"/>
Η εφαρμογή διακόπτεται.</source>
        <translation>Unsupported database file version.<byte value="xd"/>
The application will stop.</translation>
    </message>
    <message>
        <source>Τερματισμός εφαρμογής</source>
        <translation>Exit the application</translation>
    </message>
    <message>
        <source>Άγνωστο σφάλμα</source>
        <translation>Unknown error</translation>
    </message>
</context>
<context>
    <name>T_ModalForm</name>
    <message>
        <source>Αποδοχή</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;Οχι</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>Ακύρωση</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>&amp;Ναι</source>
        <translation>&amp;Yes</translation>
    </message>
</context>
<context>
    <name>T_PointOfSalesDM</name>
    <message>
        <source>Δεν έχει δηλωθεί κατηγορία ΦΠΑ στο είδος</source>
        <translation>No VAT category has been set on the item</translation>
    </message>
    <message>
        <source>Δεν έχει δηλωθεί το Φορ. Τμήμα στο είδος / πίνακα τμημάτων</source>
        <translation>No tax department has been set on the item / departments table</translation>
    </message>
    <message>
        <source>Εισαγωγή κουπονιού: </source>
        <translation>Coupon entry: </translation>
    </message>
</context>
<context>
    <name>T_RebuildForm</name>
    <message>
        <source>Ανακατασκευή Αρχείων</source>
        <translation>Rebuild Files</translation>
    </message>
</context>
<context>
    <name>T_RestoreForm</name>
    <message>
        <source>Ανάκτηση αντιγράφου ασφαλείας (Restore)</source>
        <translation>Restore backup</translation>
    </message>
    <message>
        <source>Αρχείο Restore</source>
        <translation>Restore file</translation>
    </message>
    <message>
        <source>Αρχεία Backup</source>
        <translation>Backup files</translation>
    </message>
    <message>
        <source>Όλα τα αρχεία</source>
        <translation>All files</translation>
    </message>
    <message>
        <source>Πρέπει να είναι κλειστά όλα τα παράθυρα της εφαρμογής!</source>
        <translation>All the application windows must be closed!</translation>
    </message>
    <message>
        <source>Δεδομένα που καταγράφηκαν από το προηγούμενο backup και μετά θα χαθούν. Επιβεβαίωση;</source>
        <translation>Data recorded since the previous backup will be lost. Confirm?</translation>
    </message>
</context>
<context>
    <name>T_Retail</name>
    <message>
        <source>Το αρχείο ανάκτησης της απόδειξης είναι κατεστραμμένο.</source>
        <translation>The receipt recovery file is damaged.</translation>
    </message>
    <message>
        <source>Η απόδειξη δεν ανακτήθηκε.</source>
        <translation>The receipt was not recovered.</translation>
    </message>
    <message>
        <source>Ανακτήθηκαν μόνο οι γραμμές πριν από τη βλάβη.</source>
        <translation>Only the lines before the damage were recovered.</translation>
    </message>
    <message>
        <source>Το αρχείο φυλάχθηκε ως %1</source>
        <translation>The file was kept as %1</translation>
    </message>
    <message>
        <source>ΚΑΤΕΣΤΡΑΜΜΕΝΟ ΑΡΧΕΙΟ</source>
        <translation>DAMAGED FILE</translation>
    </message>
    <message>
        <source>ΑΝΑΚΤΗΣΗΣ ΑΠΟΔΕΙΞΗΣ</source>
        <translation>RECEIPT RECOVERY</translation>
    </message>
    <message>
        <source>H εντολή δεν μπορεί να εκτελεστεί (1009)</source>
        <translation>The command cannot be executed (1009)</translation>
    </message>
    <message>
        <source>ΛΑΝΘΑΣΜΕΝΗ ΕΝΤΟΛΗ</source>
        <translation>WRONG COMMAND</translation>
    </message>
    <message>
        <source>ΥΠΟΛΟΓΙΣΜΟΣ :</source>
        <translation>CALCULATION :</translation>
    </message>
    <message>
        <source>Δεν υπάρχει εγκρίση για αυτή την εντολή</source>
        <translation>There is no approval for this command</translation>
    </message>
    <message>
        <source>ΑΔΥΝΑΤΗ ΕΓΚΡΙΣΗ</source>
        <translation>APPROVAL IMPOSSIBLE</translation>
    </message>
    <message>
        <source>H εντολή δεν μπορεί να εκτελεστεί (%1)</source>
        <translation>The command cannot be executed (%1)</translation>
    </message>
    <message>
        <source>ΑΝΟΙΓΜΑ ΣΥΡΤΑΡΙΟΥ</source>
        <translation>OPEN DRAWER</translation>
    </message>
    <message>
        <source>----------- ΣΥΝΑΡΤΗΣΕΙΣ ΛΟΓΙΚΗΣ -------------</source>
        <translation>----------- LOGICAL FUNCTIONS -------------</translation>
    </message>
    <message>
        <source>Επιστρέφει TRUE (1) αν το λεκτικό s1 περιέχεται στο s</source>
        <translation>Returns TRUE (1) when the text s1 is contained in s</translation>
    </message>
    <message>
        <source>Επιστρέφει την v1 αν η expr είναι αληθής, αλλοιώς την v2</source>
        <translation>Returns v1 when expr is true, otherwise v2</translation>
    </message>
    <message>
        <source>Επιστρέφει ψευδή έκφραση</source>
        <translation>Returns a false expression</translation>
    </message>
    <message>
        <source>Επιστρέφει αληθή έκφραση</source>
        <translation>Returns a true expression</translation>
    </message>
    <message>
        <source>----------- ΣΥΝΑΡΤΗΣΕΙΣ ΚΕΙΜΕΝΟΥ  -----------</source>
        <translation>----------- TEXT FUNCTIONS  -----------</translation>
    </message>
    <message>
        <source>Επιστρέφει λεκτικό ισοδύναμο με n κενά διαστήματα</source>
        <translation>Returns a text of n blanks</translation>
    </message>
    <message>
        <source>Επιστρέφει λεκτικό ισοδύναμο με το άθροισμα των επιμέρους</source>
        <translation>Returns the concatenation of the parts</translation>
    </message>
    <message>
        <source>Επιστρέφει τμήμα του λεκτικού s από τη θέση p και με μήκος l</source>
        <translation>Returns the part of s from position p with length l</translation>
    </message>
    <message>
        <source>Επιστρέφει το λεκτικό s χωρίς το τμήμα από τη θέση p με μήκος l</source>
        <translation>Returns s without the part from position p with length l</translation>
    </message>
    <message>
        <source>Επιστρέφει το λεκτικό s αφού εισάγει το s1 στη θέση p</source>
        <translation>Returns s with s1 inserted at position p</translation>
    </message>
    <message>
        <source>Επιστρέφει το αριστερό τμήμα του λεκτικού s με μήκος l</source>
        <translation>Returns the left part of s with length l</translation>
    </message>
    <message>
        <source>Επιστρέφει το μήκος του λεκτικού s</source>
        <translation>Returns the length of s</translation>
    </message>
    <message>
        <source>Επιστρέφει λεκτικό ισοδύναμο με n φορές το λεκτικό s</source>
        <translation>Returns the text s repeated n times</translation>
    </message>
    <message>
        <source>Επιστρέφει τη θέση του s1 μέσα στο s</source>
        <translation>Returns the position of s1 in s</translation>
    </message>
    <message>
        <source>Επιστρέφει το δεξί τμήμα του λεκτικού s με μήκος l</source>
        <translation>Returns the right part of s with length l</translation>
    </message>
    <message>
        <source>Αφαιρεί τους κενά που βρίσκονται στην αρχή και το τέλος του s</source>
        <translation>Removes the blanks at the start and end of s</translation>
    </message>
    <message>
        <source>Μετατρέπει το λεκτικό στο ισοδύναμό του με κεφαλαία</source>
        <translation>Converts the text to upper case</translation>
    </message>
    <message>
        <source>---------- ΣΥΝΑΡΤΗΣΕΙΣ ΜΕΤΑΤΡΟΠΗΣ  ----------</source>
        <translation>---------- CONVERSION FUNCTIONS  ----------</translation>
    </message>
    <message>
        <source>Επιστρέφει το ακέραιο ισοδύναμο του χαρακτήρα c</source>
        <translation>Returns the integer code of the character c</translation>
    </message>
    <message>
        <source>Επιστρέφει τον χαρακτήρα i</source>
        <translation>Returns the character i</translation>
    </message>
    <message>
        <source>Στρογγυλοποιεί την v με d δεκαδικά ψηφία</source>
        <translation>Rounds v to d decimals</translation>
    </message>
    <message>
        <source>Μετρατρέπει την v σε λεκτικό με μήκος l και d δεκαδικά ψηφία</source>
        <translation>Converts v to a text of length l with d decimals</translation>
    </message>
    <message>
        <source>Επιστρέφει το ακέραιο μέρος της v</source>
        <translation>Returns the integer part of v</translation>
    </message>
    <message>
        <source>Μετρατρέπει το λεκτικό s σε αριθμητική τιμή</source>
        <translation>Converts the text s to a number</translation>
    </message>
    <message>
        <source>Επιστρέφει τα λεκτικά Ναι και Όχι αντίστοιχα</source>
        <translation>Returns the texts Yes and No respectively</translation>
    </message>
    <message>
        <source>Μετατρέπει το λεκτικό s σε δεκαεξαδικό με τελεστή ο</source>
        <translation>Converts the text s to hexadecimal with operator o</translation>
    </message>
    <message>
        <source>---------- ΜΑΘΗΜΑΤΙΚΕΣ ΣΥΝΑΡΤΗΣΕΙΣ ----------</source>
        <translation>---------- MATHEMATICAL FUNCTIONS ----------</translation>
    </message>
    <message>
        <source>Επιστρέφει την απόλυτη τιμή της v</source>
        <translation>Returns the absolute value of v</translation>
    </message>
    <message>
        <source>Επιστρέφει τον μέσο όρο των τιμών v1..vn</source>
        <translation>Returns the average of the values v1..vn</translation>
    </message>
    <message>
        <source>Επιστρέφει το e^n</source>
        <translation>Returns e^n</translation>
    </message>
    <message>
        <source>Επιστρέφει το i! (παραγοντικό)</source>
        <translation>Returns i! (factorial)</translation>
    </message>
    <message>
        <source>Επιστρέφει το λογάριθμο(νεπέριο) της v</source>
        <translation>Returns the natural logarithm of v</translation>
    </message>
    <message>
        <source>Επιστρέφει το δεκαδικό λογάριθμο της v</source>
        <translation>Returns the decimal logarithm of v</translation>
    </message>
    <message>
        <source>Επιστρέφει τη μέγιστη από τις τιμές v1..vn</source>
        <translation>Returns the largest of the values v1..vn</translation>
    </message>
    <message>
        <source>Επιστρέφει την ελάχιστη από τις τιμές v1..vn</source>
        <translation>Returns the smallest of the values v1..vn</translation>
    </message>
    <message>
        <source>Επιστρέφει το τετράγωνο της v (v²)</source>
        <translation>Returns the square of v (v²)</translation>
    </message>
    <message>
        <source>Επιστρέφει την τετραγωνική ρίζα της v</source>
        <translation>Returns the square root of v</translation>
    </message>
    <message>
        <source>Επιστρέφει το άθροισμα των τιμών v1..vn</source>
        <translation>Returns the sum of the values v1..vn</translation>
    </message>
    <message>
        <source>---------- ΤΡΙΓΩΝΟΜΕΤΡΙΚΕΣ ΣΥΝΑΡΤΗΣΕΙΣ ----------</source>
        <translation>---------- TRIGONOMETRIC FUNCTIONS ----------</translation>
    </message>
    <message>
        <source>Επιστρέφει το συνημίτονο της r (ακτίνια)</source>
        <translation>Returns the cosine of r (radians)</translation>
    </message>
    <message>
        <source>Επιστρέφει το ημίτονο της r (ακτίνια)</source>
        <translation>Returns the sine of r (radians)</translation>
    </message>
    <message>
        <source>Επιστρέφει την εφαπτομένη της v (ακτίνια)</source>
        <translation>Returns the tangent of v (radians)</translation>
    </message>
    <message>
        <source>Επιστρέφει την γωνία της εφαπτομένης t</source>
        <translation>Returns the angle whose tangent is t</translation>
    </message>
    <message>
        <source>Αποδοχή τρέχουσας πληροφορίας / κατάστασης</source>
        <translation>Accept current information / state</translation>
    </message>
    <message>
        <source>Καθαρισμός τρέχουσας πληροφορίας / κατάστασης</source>
        <translation>Clear current information / state</translation>
    </message>
    <message>
        <source>Έξοδος/Καθαρισμός από τρέχουσας κατάστασης</source>
        <translation>Exit/Clear current state</translation>
    </message>
    <message>
        <source>Καθαρισμός τελευταίου χαρακτήρα</source>
        <translation>Clear the last character</translation>
    </message>
    <message>
        <source>Μετακίνηση προς τα αριστερά</source>
        <translation>Move left</translation>
    </message>
    <message>
        <source>Μετακίνηση προς τα δεξιά</source>
        <translation>Move right</translation>
    </message>
    <message>
        <source>Μετακίνηση προς τα επάνω</source>
        <translation>Move up</translation>
    </message>
    <message>
        <source>Μετακίνηση προς τα κάτω</source>
        <translation>Move down</translation>
    </message>
    <message>
        <source>Τύπος συναλλαγής</source>
        <translation>Transaction type</translation>
    </message>
    <message>
        <source>Προβολή απόδειξης (ΑΛΠ)</source>
        <translation>Show receipt</translation>
    </message>
    <message>
        <source>Επιστροφή/Αλλαγή Είδους</source>
        <translation>Item Return/Exchange</translation>
    </message>
    <message>
        <source>Κωδικός είδους αποθήκης</source>
        <translation>Stock item code</translation>
    </message>
    <message>
        <source>Ποσότητα κίνησης</source>
        <translation>Movement quantity</translation>
    </message>
    <message>
        <source>Τιμή κίνησης</source>
        <translation>Movement price</translation>
    </message>
    <message>
        <source>Ακύρωση πώλησης</source>
        <translation>Cancel sale</translation>
    </message>
    <message>
        <source>Ακύρωση τρέχουσας απόδειξης</source>
        <translation>Cancel current receipt</translation>
    </message>
    <message>
        <source>Επιστροφή/Αλλαγή είδους</source>
        <translation>Item return/exchange</translation>
    </message>
    <message>
        <source>Έκπτωση</source>
        <translation>Discount</translation>
    </message>
    <message>
        <source>Έκπτωση με ποσοστό</source>
        <translation>Percentage discount</translation>
    </message>
    <message>
        <source>Έκπτωτικό κουπόνι</source>
        <translation>Discount coupon</translation>
    </message>
    <message>
        <source>Sticker</source>
        <translation>Sticker</translation>
    </message>
    <message>
        <source>Δώρο</source>
        <translation>Gift</translation>
    </message>
    <message>
        <source>Μερικό σύνολο</source>
        <translation>Subtotal</translation>
    </message>
    <message>
        <source>Πληρωμή με μετρητά</source>
        <translation>Cash payment</translation>
    </message>
    <message>
        <source>Πληρωμή με Κάρτα</source>
        <translation>Card payment</translation>
    </message>
    <message>
        <source>Τρόπος πληρωμής</source>
        <translation>Payment method</translation>
    </message>
    <message>
        <source>Ειδικές εργασίες</source>
        <translation>Special jobs</translation>
    </message>
    <message>
        <source>Επιλογή touch screen panel</source>
        <translation>Choose touch screen panel</translation>
    </message>
    <message>
        <source>Αυτόματο άνοιγμα ταμείου</source>
        <translation>Automatic cash desk opening</translation>
    </message>
    <message>
        <source>Κλείσιμο ταμείου</source>
        <translation>Close cash desk</translation>
    </message>
    <message>
        <source>Κλείδωμα/Προσωρινή διακοπή λειτουργίας ταμείου</source>
        <translation>Lock/Pause the cash desk</translation>
    </message>
    <message>
        <source>Σύνδεση με κεντρικό σύστημα</source>
        <translation>Connect to the head office system</translation>
    </message>
    <message>
        <source>Αποσύνδεση με κεντρικό σύστημα</source>
        <translation>Disconnect from the head office system</translation>
    </message>
    <message>
        <source>Κάρτα μέλους</source>
        <translation>Member card</translation>
    </message>
    <message>
        <source>Πληροφορίες κάρτα μέλους</source>
        <translation>Member card information</translation>
    </message>
    <message>
        <source>Αυτόματο κλείσιμο / Έκδοση ανοικτής απόδειξης</source>
        <translation>Automatic closing / Issue open receipt</translation>
    </message>
    <message>
        <source>Έλεγχος τιμής</source>
        <translation>Price check</translation>
    </message>
    <message>
        <source>Διαγραφή εκκρεμή παραστατικού</source>
        <translation>Delete pending document</translation>
    </message>
    <message>
        <source>Εμφάνιση υλικών συνταγής</source>
        <translation>Show recipe materials</translation>
    </message>
    <message>
        <source>Πελάτης</source>
        <translation>Customer</translation>
    </message>
    <message>
        <source>Επιλογή πελάτη από τηλεφωνική κλήση</source>
        <translation>Choose customer from a phone call</translation>
    </message>
    <message>
        <source>Επιλογή διανομέα (delivery)</source>
        <translation>Choose courier (delivery)</translation>
    </message>
    <message>
        <source>Μεταφορικό μέσο</source>
        <translation>Vehicle</translation>
    </message>
    <message>
        <source>Πωλητής</source>
        <translation>Seller</translation>
    </message>
    <message>
        <source>Ζύγιση</source>
        <translation>Weighing</translation>
    </message>
    <message>
        <source>Πρόσθετα / Αφαιρούμενα</source>
        <translation>Extras / Removals</translation>
    </message>
    <message>
        <source>Έκδοση X-REPORT</source>
        <translation>Issue X-REPORT</translation>
    </message>
    <message>
        <source>Έκδοση Z-REPORT</source>
        <translation>Issue Z-REPORT</translation>
    </message>
    <message>
        <source>Έκδοση δελτίου χειριστή</source>
        <translation>Issue operator report</translation>
    </message>
    <message>
        <source>Έμφάνιση ημερησίων αναφορών ταμείου</source>
        <translation>Show daily cash desk reports</translation>
    </message>
    <message>
        <source>Αναζήτηση είδους αποθήκης με barcode/περιγραφή</source>
        <translation>Find stock item by barcode/description</translation>
    </message>
    <message>
        <source>Αναζήτηση εκκρεμής παραγγελίας</source>
        <translation>Find pending order</translation>
    </message>
    <message>
        <source>Προηγούμενο Menu</source>
        <translation>Previous Menu</translation>
    </message>
    <message>
        <source>Προεισπραξη (κωδικός πλ, POS , περιγραφή)</source>
        <translation>Advance payment (key code, POS, description)</translation>
    </message>
    <message>
        <source>Κλείσιμο πακέτου EFT-POS</source>
        <translation>Close EFT-POS batch</translation>
    </message>
    <message>
        <source>Ιστορικό τηλεφωνικών κλήσεων</source>
        <translation>Phone call history</translation>
    </message>
    <message>
        <source>Ταμείο Κλειστό</source>
        <translation>Cash Desk Closed</translation>
    </message>
    <message>
        <source>ΤΑΜΕΙΟ ΚΛΕΙΣΤΟ</source>
        <translation>CASH DESK CLOSED</translation>
    </message>
    <message>
        <source>Ελεύθερο Ταμείο</source>
        <translation>Free Cash Desk</translation>
    </message>
    <message>
        <source>ΕΛΕΥΘΕΡΟ ΤΑΜΕΙΟ</source>
        <translation>FREE CASH DESK</translation>
    </message>
    <message>
        <source>ΕΙΔΙΚΕΣ ΕΡΓΑΣΙΕΣ</source>
        <translation>SPECIAL JOBS</translation>
    </message>
    <message>
        <source>Επιλογή Χειριστή</source>
        <translation>Select Operator</translation>
    </message>
    <message>
        <source>ΧΕΙΡΙΣΤΗΣ ?</source>
        <translation>OPERATOR ?</translation>
    </message>
    <message>
        <source>Κλειδί Χειριστή</source>
        <translation>Operator Key</translation>
    </message>
    <message>
        <source>ΚΩΔΙΚΟΣ (PASSWORD) ?</source>
        <translation>PASSWORD ?</translation>
    </message>
    <message>
        <source>Έλεγχος τιμής είδους</source>
        <translation>Item price check</translation>
    </message>
    <message>
        <source>ΕΛΕΓΧΟΣ ΤΙΜΗΣ</source>
        <translation>PRICE CHECK</translation>
    </message>
    <message>
        <source>ΚΛΕΙΔΩΜΕΝΟ ΤΑΜΕΙΟ</source>
        <translation>LOCKED CASH DESK</translation>
    </message>
    <message>
        <source>Κωδικός Δώρου</source>
        <translation>Gift Code</translation>
    </message>
    <message>
        <source>ΚΩΔΙΚΟΣ ΔΩΡΟΥ</source>
        <translation>GIFT CODE</translation>
    </message>
    <message>
        <source>Πρόσθετα/Παραλλαγές</source>
        <translation>Extras/Variations</translation>
    </message>
    <message>
        <source>ΠΡΟΣΘΕΤΑ/ΠΑΡΑΛΛΑΓΕΣ</source>
        <translation>EXTRAS/VARIATIONS</translation>
    </message>
    <message>
        <source>ΑΚΥΡΩΣΗ</source>
        <translation>CANCELLATION</translation>
    </message>
    <message>
        <source>ΕΚΠΤΩΣΗ</source>
        <translation>DISCOUNT</translation>
    </message>
    <message>
        <source>ΕΠΙΣΤΡΟΦΗ</source>
        <translation>RETURN</translation>
    </message>
    <message>
        <source>ΕΚΠΤΩΣΗ-ΚΟΥΠΟΝΙ</source>
        <translation>DISCOUNT-COUPON</translation>
    </message>
    <message>
        <source>ΕΚΠΤΩΣΗ-STICKER</source>
        <translation>DISCOUNT-STICKER</translation>
    </message>
    <message>
        <source>ΕΚΠΤΩΣΗ-ΔΩΡΟ</source>
        <translation>DISCOUNT-GIFT</translation>
    </message>
    <message>
        <source>ΕΚΠΤΩΣΗ-M&amp;M</source>
        <translation>DISCOUNT-M&amp;M</translation>
    </message>
    <message>
        <source>ΚΩΔΙΚΟΣ ΕΙΔΟΥΣ:</source>
        <translation>ITEM CODE:</translation>
    </message>
    <message>
        <source>ΚΟΥΠΟΝΙ</source>
        <translation>COUPON</translation>
    </message>
    <message>
        <source>STICKER</source>
        <translation>STICKER</translation>
    </message>
    <message>
        <source>ΔΩΡΟ   </source>
        <translation>GIFT   </translation>
    </message>
    <message>
        <source>MIX&amp;MATCH</source>
        <translation>MIX&amp;MATCH</translation>
    </message>
    <message>
        <source>ΥΠΟΛΟΙΠΟ    :</source>
        <translation>BALANCE     :</translation>
    </message>
    <message>
        <source>ΕΥΡΩ        :</source>
        <translation>EURO        :</translation>
    </message>
    <message>
        <source>ΜΕΡ.ΣΥΝΟΛΟ  :</source>
        <translation>SUBTOTAL    :</translation>
    </message>
    <message>
        <source>ΕΙΣΠΡΑΞΗ    :</source>
        <translation>RECEIVED    :</translation>
    </message>
    <message>
        <source>ΡΕΣΤΑ       :</source>
        <translation>CHANGE      :</translation>
    </message>
    <message>
        <source>ΧΕΙΡΙΣΤΗΣ:</source>
        <translation>OPERATOR:</translation>
    </message>
    <message>
        <source>Σφάλμα συστήματος POS: </source>
        <translation>POS system error: </translation>
    </message>
    <message>
        <source>ΣΦΑΛΜΑ POS:</source>
        <translation>POS ERROR:</translation>
    </message>
    <message>
        <source>Υπάρχει ανοιχτή απόδειξη</source>
        <translation>There is an open receipt</translation>
    </message>
    <message>
        <source>ΥΠΑΡΧΕΙ ΑΝΟΙΚΤΗ</source>
        <translation>THERE IS AN OPEN</translation>
    </message>
    <message>
        <source>ΑΠΟΔΕΙΞΗ</source>
        <translation>RECEIPT</translation>
    </message>
    <message>
        <source>Παρουσιάστηκε σφάλμα στο ταμειακό σύστημα.<byte value="xd"/>
Να ακυρωθεί το τρέχον δελτίο;</source>
        <translation>An error occurred in the cash system.<byte value="xd"/>
Cancel the current slip?</translation>
    </message>
    <message>
        <source>ΣΦΑΛΜΑ ΕΚΔΟΣΗΣ ΑΠΟΔΕΙΞΗΣ</source>
        <translation>RECEIPT ISSUE ERROR</translation>
    </message>
    <message>
        <source>ΑΚΥΡΩΣΗ ΑΠΟΔΕΙΞΗΣ;</source>
        <translation>CANCEL RECEIPT?</translation>
    </message>
    <message>
        <source>Η απόδειξη δεν ακυρώθηκε</source>
        <translation>The receipt was not cancelled</translation>
    </message>
    <message>
        <source>ΣΦΑΛΜΑ KATA THN</source>
        <translation>ERROR DURING</translation>
    </message>
    <message>
        <source>AKYΡΩΣΗ ΑΠΟΔΕΙΞΗΣ</source>
        <translation>RECEIPT CANCELLATION</translation>
    </message>
    <message>
        <source>Να γίνει η πληρωμή με μετρητά;</source>
        <translation>Pay in cash?</translation>
    </message>
    <message>
        <source>Η απόδειξη δεν ολοκληρώθηκε</source>
        <translation>The receipt was not completed</translation>
    </message>
    <message>
        <source>ΣΦΑΛΜΑ:</source>
        <translation>ERROR:</translation>
    </message>
    <message>
        <source>ΑΝΟΙΚΤΗ ΑΠΟΔΕΙΞΗ</source>
        <translation>OPEN RECEIPT</translation>
    </message>
    <message>
        <source>ΑΚΥΡΩΣΗ ΑΠΟΔΕΙΞΗΣ</source>
        <translation>CANCEL RECEIPT</translation>
    </message>
    <message>
        <source>Σφάλμα στην καταχώρηση της απόδειξης-1</source>
        <translation>Error storing the receipt-1</translation>
    </message>
    <message>
        <source>ΣΦΑΛΜΑ: Η ΑΠΟΔΕΙΞΗ</source>
        <translation>ERROR: THE RECEIPT</translation>
    </message>
    <message>
        <source>ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ</source>
        <translation>WAS NOT STORED</translation>
    </message>
    <message>
        <source>Σφάλμα στην καταχώρηση της απόδειξης-2</source>
        <translation>Error storing the receipt-2</translation>
    </message>
    <message>
        <source>Ανύπαρκτη κατηγορία ΦΠΑ (</source>
        <translation>Non-existent VAT category (</translation>
    </message>
    <message>
        <source>ΛΑΘΟΣ ΚΑΤΗΓ. ΦΠΑ(</source>
        <translation>WRONG VAT CAT.(</translation>
    </message>
    <message>
        <source>Μη επιτρεπτή ακύρωση<byte value="xd"/>
Η ποσότητα υπερβαίνει την αντίστοιχη της πώλησης</source>
        <translation>Cancellation not allowed<byte value="xd"/>
The quantity exceeds that of the sale</translation>
    </message>
    <message>
        <source>ΜΗ ΕΠΙΤΡΕΠΤΗ ΑΚΥΡΩΣΗ</source>
        <translation>CANCELLATION NOT ALLOWED</translation>
    </message>
    <message>
        <source>Μη επιτρεπτή έκπτωση<byte value="xd"/>
Η αξία υπερβαίνει την αντίστοιχη της πώλησης</source>
        <translation>Discount not allowed<byte value="xd"/>
The amount exceeds that of the sale</translation>
    </message>
    <message>
        <source>ΜΗ ΕΠΙΤΡΕΠΤΗ ΕΚΠΤΩΣΗ</source>
        <translation>DISCOUNT NOT ALLOWED</translation>
    </message>
    <message>
        <source>Αρνητικό σύνολο κατηγορίας ΦΠΑ (</source>
        <translation>Negative VAT category total (</translation>
    </message>
    <message>
        <source>ΑΡΝΗΤΙΚΟ ΣΥΝΟΛΟ (</source>
        <translation>NEGATIVE TOTAL (</translation>
    </message>
    <message>
        <source>Τερματισμός λειτουργίας;</source>
        <translation>Shut down?</translation>
    </message>
    <message>
        <source>ΤΕΡΜΑΤΙΣΜΟΣ</source>
        <translation>SHUTDOWN</translation>
    </message>
    <message>
        <source>ΛΕΙΤΟΥΡΓΙΑΣ;</source>
        <translation>OPERATION?</translation>
    </message>
</context>
<context>
    <name>T_SystemDateForm</name>
    <message>
        <source>Ημερομηνία Συστήματος</source>
        <translation>System Date</translation>
    </message>
    <message>
        <source>Ημερομηνία</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Tελευταία χρήση : </source>
        <translation>Last used : </translation>
    </message>
    <message>
        <source>Tρέχουσα  χρήση : </source>
        <translation>Current use : </translation>
    </message>
    <message>
        <source>Συνέχεια;</source>
        <translation>Continue?</translation>
    </message>
</context>
<context>
    <name>T_SystemParamForm</name>
    <message>
        <source> Επιλογές εμφάνισης </source>
        <translation> Display options </translation>
    </message>
    <message>
        <source>Εμφάνιση πλαισίου</source>
        <translation>Show frame</translation>
    </message>
    <message>
        <source>Εμφάνιση επιλογέα ενοτήτων</source>
        <translation>Show module bar</translation>
    </message>
    <message>
        <source>Εμφάνιση γραμμής εργαλείων</source>
        <translation>Show tool bar</translation>
    </message>
    <message>
        <source>Αντιμετάθεση TAB - ENTER</source>
        <translation>Swap TAB - ENTER</translation>
    </message>
    <message>
        <source>Αντιμετάθεση τελεία-κόμμα στα αριθμητικά πεδία από το NumPad</source>
        <translation>Keypad point types a comma in numeric fields</translation>
    </message>
    <message>
        <source>Εμφάνιση ενότητας εργαλείων</source>
        <translation>Show tools panel</translation>
    </message>
    <message>
        <source>Εμφάνιση συντομέυσεων στην ενότητα εργαλείων</source>
        <translation>Show shortcuts in the tools panel</translation>
    </message>
    <message>
        <source>Εμφάνιση ημερολογίου στην ενότητα εργαλείων</source>
        <translation>Show calendar in the tools panel</translation>
    </message>
    <message>
        <source>Επιλογές Συστήματος</source>
        <translation>System Options</translation>
    </message>
</context>
</TS>

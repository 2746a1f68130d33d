<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="de_DE">
<context>
    <name>TAboutDialog</name>
    <message>
        <source>About</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>LabProd_1</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The Corvelle developers</source>
        <translation>Die Corvelle-Entwickler</translation>
    </message>
    <message>
        <source>Cuts a file into a numbered set of volumes and joins the set back.</source>
        <translation>Teilt eine Datei in einen nummerierten Satz von Volumes und fügt den Satz wieder zusammen.</translation>
    </message>
    <message>
        <source>Web:</source>
        <translation>Web:</translation>
    </message>
    <message>
        <source>Terms and known limits: Help, Notices.</source>
        <translation>Bedingungen: Hilfe, Hinweise.</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
</context>
<context>
    <name>THandlerDialog</name>
    <message>
        <source>Default Handler</source>
        <translation>Standardprogramm</translation>
    </message>
    <message>
        <source>Specify whether you wish to make Corvelle the default handler for Volume - VOL file types, by selecting Save. To discard all changes close the dialog without saving it first.</source>
        <translation>Legen Sie fest, ob Corvelle das Standardprogramm für Dateien vom Typ Volume - VOL sein soll, und wählen Sie Speichern. Um alle Änderungen zu verwerfen, schließen Sie den Dialog, ohne vorher zu speichern.</translation>
    </message>
    <message>
        <source>Volume - VOL</source>
        <translation>Volume - VOL</translation>
    </message>
    <message>
        <source>Auto check</source>
        <translation>Automatisch prüfen</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
</context>
<context>
    <name>TJobHost</name>
    <message>
        <source>Confirm</source>
        <translation>Bestätigen</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Split finished</source>
        <translation>Teilen beendet</translation>
    </message>
    <message>
        <source>Restore finished</source>
        <translation>Wiederherstellen beendet</translation>
    </message>
    <message>
        <source>Split stopped</source>
        <translation>Teilen angehalten</translation>
    </message>
    <message>
        <source>Restore stopped</source>
        <translation>Wiederherstellen angehalten</translation>
    </message>
    <message>
        <source>Split failed</source>
        <translation>Teilen fehlgeschlagen</translation>
    </message>
    <message>
        <source>Restore failed</source>
        <translation>Wiederherstellen fehlgeschlagen</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>TMainDialog</name>
    <message>
        <source>Corvelle</source>
        <translation>Corvelle</translation>
    </message>
    <message>
        <source>Split File</source>
        <translation>Datei teilen</translation>
    </message>
    <message>
        <source>Restore File</source>
        <translation>Datei wiederherstellen</translation>
    </message>
    <message>
        <source>Check</source>
        <translation>Prüfen</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Größe:</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>720 KB</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>1.4 MB</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Custom</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Method:</source>
        <translation>Methode:</translation>
    </message>
    <message>
        <source>Single-File</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Mode:</source>
        <translation>Modus:</translation>
    </message>
    <message>
        <source>Secure</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Overwrite</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>In:</source>
        <translation>Ein:</translation>
    </message>
    <message>
        <source>Out:</source>
        <translation>Aus:</translation>
    </message>
    <message>
        <source>Blocks:</source>
        <translation>Blöcke:</translation>
    </message>
    <message>
        <source>00000</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Self Restoring:</source>
        <translation>Selbstentp.:</translation>
    </message>
    <message>
        <source>Progress:</source>
        <translation>Stand:</translation>
    </message>
    <message>
        <source>From:</source>
        <translation>Von:</translation>
    </message>
    <message>
        <source>To:</source>
        <translation>Nach:</translation>
    </message>
    <message>
        <source>&amp;Run</source>
        <translation>&amp;Ausführen</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>&amp;Einstellungen</translation>
    </message>
    <message>
        <source>&amp;Internet</source>
        <translation>&amp;Internet</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Split File</source>
        <translation>Datei &amp;teilen</translation>
    </message>
    <message>
        <source>&amp;Restore File</source>
        <translation>Datei &amp;wiederherstellen</translation>
    </message>
    <message>
        <source>&amp;Stat File...</source>
        <translation>&amp;Volume-Info...</translation>
    </message>
    <message>
        <source>&amp;Verify Set...</source>
        <translation>Satz &amp;prüfen...</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Preferences...</source>
        <translation>&amp;Voreinstellungen...</translation>
    </message>
    <message>
        <source>File &amp;Handling...</source>
        <translation>&amp;Dateizuordnung...</translation>
    </message>
    <message>
        <source>File &amp;Filters...</source>
        <translation>Datei&amp;filter...</translation>
    </message>
    <message>
        <source>&amp;Home Page...</source>
        <translation>&amp;Homepage...</translation>
    </message>
    <message>
        <source>&amp;Tech Support...</source>
        <translation>&amp;Technischer Support...</translation>
    </message>
    <message>
        <source>&amp;Downloads...</source>
        <translation>&amp;Downloads...</translation>
    </message>
    <message>
        <source>&amp;Help Topics</source>
        <translation>&amp;Hilfethemen</translation>
    </message>
    <message>
        <source>&amp;Instructions...</source>
        <translation>&amp;Anleitung...</translation>
    </message>
    <message>
        <source>&amp;Notices...</source>
        <translation>&amp;Hinweise...</translation>
    </message>
    <message>
        <source>&amp;About Corvelle...</source>
        <translation>&amp;Über Corvelle...</translation>
    </message>
    <message>
        <source>One file at a time is split: set Method to Single-File and click the file to split.</source>
        <translation>Es wird immer nur eine Datei geteilt: Stellen Sie die Methode auf Single-File und klicken Sie auf die zu teilende Datei.</translation>
    </message>
    <message>
        <source>%1 is no longer there.</source>
        <translation>%1 ist nicht mehr vorhanden.</translation>
    </message>
    <message>
        <source>A set is being checked: one check at a time.</source>
        <translation>Ein Satz wird gerade geprüft: immer nur eine Prüfung gleichzeitig.</translation>
    </message>
    <message>
        <source>Checking the set of %1...</source>
        <translation>Der Satz von %1 wird geprüft...</translation>
    </message>
    <message>
        <source>The set is complete.</source>
        <translation>Der Satz ist vollständig.</translation>
    </message>
    <message>
        <source>The set is incomplete or damaged.</source>
        <translation>Der Satz ist unvollständig oder beschädigt.</translation>
    </message>
    <message>
        <source>The set is damaged, but its recovery volumes can rebuild it.</source>
        <translation>Der Satz ist beschädigt, aber seine Wiederherstellungs-Volumes können ihn neu aufbauen.</translation>
    </message>
    <message>
        <source>The check was stopped.</source>
        <translation>Die Prüfung wurde angehalten.</translation>
    </message>
    <message>
        <source>&amp;Recovery Volumes...</source>
        <translation>&amp;Wiederherstellungs-Volumes...</translation>
    </message>
    <message>
        <source>The destination holds the volumes of an earlier split of &quot;%1&quot; that stopped before its end, up to volume %2: continue from volume %3?</source>
        <translation>Das Ziel enthält die Volumes eines früheren Teilens von &quot;%1&quot;, das vor seinem Ende angehalten wurde, bis Volume %2: ab Volume %3 fortsetzen?</translation>
    </message>
    <message>
        <source>Yes checks those volumes against the file first, keeps them up to the first that no longer matches it, and goes on from there.</source>
        <translation>Ja prüft diese Volumes zuerst gegen die Datei, behält sie bis zum ersten, das nicht mehr zu ihr passt, und macht dort weiter.</translation>
    </message>
    <message>
        <source>No starts the split over, which Secure mode refuses while these volumes are there.</source>
        <translation>Nein beginnt das Teilen von vorn, was der Modus Secure ablehnt, solange diese Volumes vorhanden sind.</translation>
    </message>
    <message>
        <source>No starts the split over and replaces them.</source>
        <translation>Nein beginnt das Teilen von vorn und ersetzt sie.</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Bestätigen</translation>
    </message>
</context>
<context>
    <name>TPrompt</name>
    <message>
        <source>Skip this disk</source>
        <translation>Diesen Datenträger überspringen</translation>
    </message>
</context>
<context>
    <name>TPrefDialog</name>
    <message>
        <source>Preferences Dialog</source>
        <translation>Voreinstellungen</translation>
    </message>
    <message>
        <source>Select the start up default settings for Corvelle with the controls in this dialog, and save them to activate the new setttings. To discard changes close without saving.</source>
        <translation>Wählen Sie mit den Elementen dieses Dialogs die Starteinstellungen für Corvelle und speichern Sie sie, um die neuen Einstellungen zu aktivieren. Um Änderungen zu verwerfen, schließen Sie ohne zu speichern.</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Größe:</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>720 KB</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>1.4 MB</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Custom</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Blocks:</source>
        <translation>Blöcke:</translation>
    </message>
    <message>
        <source>00000</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Method:</source>
        <translation>Methode:</translation>
    </message>
    <message>
        <source>Single</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Self Restoring:</source>
        <translation>Selbstentp.:</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>Modus:</translation>
    </message>
    <message>
        <source>Secure</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Overwrite</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
</context>
<context>
    <name>TRecoveryDialog</name>
    <message>
        <source>Recovery volumes written after the data volumes of each split:
a count (2), or a percentage of the data volumes (10%).
0 writes none. With N recovery volumes, any N volumes of the set
may be lost or damaged and the restore still rebuilds them.</source>
        <translation>Wiederherstellungs-Volumes, die jedes Teilen nach den Daten-Volumes schreibt:
eine Anzahl (2) oder ein Prozentsatz der Daten-Volumes (10%).
0 schreibt keine. Mit N Wiederherstellungs-Volumes dürfen beliebige N Volumes
des Satzes verloren oder beschädigt sein, und die Wiederherstellung baut sie neu auf.</translation>
    </message>
    <message>
        <source>Not a count from 0 to 10000 or a percentage such as 10%.</source>
        <translation>Keine Anzahl von 0 bis 10000 und kein Prozentsatz wie 10%.</translation>
    </message>
</context>
<context>
    <name>TStatDialog</name>
    <message>
        <source>Stat Dialog</source>
        <translation>Volume-Info</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>The selected Corvelle archive has the following contents.</source>
        <translation>Das gewählte Corvelle-Archiv hat folgenden Inhalt.</translation>
    </message>
</context>
<context>
    <name>TVerifyDialog</name>
    <message>
        <source>Verify Set - %1</source>
        <translation>Satz prüfen - %1</translation>
    </message>
    <message>
        <source>%1 and later</source>
        <translation>%1 und folgende</translation>
    </message>
    <message>
        <source>%1 bytes (%2)</source>
        <translation>%1 Bytes (%2)</translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation>%1 bis %2</translation>
    </message>
    <message>
        <source>does not match</source>
        <translation>stimmt nicht überein</translation>
    </message>
    <message>
        <source>every volume checked against %1</source>
        <translation>jedes Volume gegen %1 geprüft</translation>
    </message>
    <message>
        <source>foreign</source>
        <translation>fremd</translation>
    </message>
    <message>
        <source>foreign: %1</source>
        <translation>fremd: %1</translation>
    </message>
    <message>
        <source>matches</source>
        <translation>stimmt überein</translation>
    </message>
    <message>
        <source>not checked</source>
        <translation>nicht geprüft</translation>
    </message>
    <message>
        <source>not checked: %1 is unusable</source>
        <translation>nicht geprüft: %1 ist unbrauchbar</translation>
    </message>
    <message>
        <source>not checked: no checksum list beside the volumes</source>
        <translation>nicht geprüft: keine Prüfsummenliste neben den Volumes</translation>
    </message>
    <message>
        <source>not checked: no checksum list beside the volumes (every volume was read)</source>
        <translation>nicht geprüft: keine Prüfsummenliste neben den Volumes (jedes Volume wurde gelesen)</translation>
    </message>
    <message>
        <source>not in the list</source>
        <translation>nicht in der Liste</translation>
    </message>
    <message>
        <source>partly checked against %1</source>
        <translation>teilweise gegen %1 geprüft</translation>
    </message>
    <message>
        <source>past the set's end</source>
        <translation>hinter dem Ende des Satzes</translation>
    </message>
    <message>
        <source>present</source>
        <translation>vorhanden</translation>
    </message>
    <message>
        <source>unreadable</source>
        <translation>nicht lesbar</translation>
    </message>
    <message>
        <source>%v of %m volumes read</source>
        <translation>%v von %m Volumes gelesen</translation>
    </message>
    <message>
        <source>Check the data: read every volume to its end</source>
        <translation>Daten prüfen: jedes Volume bis zu seinem Ende lesen</translation>
    </message>
    <message>
        <source>Check Again</source>
        <translation>Erneut prüfen</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Anhalten</translation>
    </message>
    <message>
        <source>Checking the set of %1...</source>
        <translation>Der Satz von %1 wird geprüft...</translation>
    </message>
    <message>
        <source>Checking the set of %1 against its recovery volumes...</source>
        <translation>Der Satz von %1 wird mit seinen Wiederherstellungs-Volumes abgeglichen...</translation>
    </message>
    <message>
        <source>The check was stopped before it was done.</source>
        <translation>Die Prüfung wurde vor ihrem Ende angehalten.</translation>
    </message>
    <message>
        <source>The set is complete: a restore would succeed.</source>
        <translation>Der Satz ist vollständig: Eine Wiederherstellung würde gelingen.</translation>
    </message>
    <message>
        <source>The set is incomplete or damaged: a restore would not succeed.</source>
        <translation>Der Satz ist unvollständig oder beschädigt: Eine Wiederherstellung würde nicht gelingen.</translation>
    </message>
    <message>
        <source>The set is damaged, but its recovery volumes can rebuild it: a restore would succeed.</source>
        <translation>Der Satz ist beschädigt, aber seine Wiederherstellungs-Volumes können ihn neu aufbauen: Eine Wiederherstellung würde gelingen.</translation>
    </message>
    <message>
        <source>Missing or damaged volumes: %1. A rebuild takes %2 of the %3 good recovery volumes.</source>
        <translation>Fehlende oder beschädigte Volumes: %1. Der Neuaufbau braucht %2 der %3 intakten Wiederherstellungs-Volumes.</translation>
    </message>
    <message>
        <source>Missing or damaged volumes: %1. Good recovery volumes: %2, too few to rebuild.</source>
        <translation>Fehlende oder beschädigte Volumes: %1. Intakte Wiederherstellungs-Volumes: %2, zu wenige für einen Neuaufbau.</translation>
    </message>
    <message>
        <source>%1 is no longer there.</source>
        <translation>%1 ist nicht mehr vorhanden.</translation>
    </message>
    <message>
        <source>%1 is not a volume: it holds no valid volume record.</source>
        <translation>%1 ist kein Volume: Es enthält keinen gültigen Volume-Eintrag.</translation>
    </message>
    <message>
        <source>%1 cannot be read.</source>
        <translation>%1 kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>Set of:</source>
        <translation>Satz von:</translation>
    </message>
    <message>
        <source>Source:</source>
        <translation>Quelle:</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>Made:</source>
        <translation>Erstellt:</translation>
    </message>
    <message>
        <source>Single-File</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Multi-File</source>
        <translation>Multi-File</translation>
    </message>
    <message>
        <source>Method:</source>
        <translation>Methode:</translation>
    </message>
    <message>
        <source>%1, %2 volumes planned</source>
        <translation>%1, %2 Volumes geplant</translation>
    </message>
    <message>
        <source>Data:</source>
        <translation>Daten:</translation>
    </message>
    <message>
        <source>%1 of %2 bytes%3</source>
        <translation>%1 von %2 Bytes%3</translation>
    </message>
    <message>
        <source>, all of the source</source>
        <translation>, die ganze Quelle</translation>
    </message>
    <message>
        <source>Checksums:</source>
        <translation>Prüfsummen:</translation>
    </message>
    <message>
        <source>Note: %1</source>
        <translation>Hinweis: %1</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Zustand</translation>
    </message>
    <message>
        <source>Data bytes</source>
        <translation>Datenbytes</translation>
    </message>
    <message>
        <source>Checksum</source>
        <translation>Prüfsumme</translation>
    </message>
    <message>
        <source>missing</source>
        <translation>fehlt</translation>
    </message>
    <message>
        <source>no record</source>
        <translation>kein Eintrag</translation>
    </message>
</context>
</TS>
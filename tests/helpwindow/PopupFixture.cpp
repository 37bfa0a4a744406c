/*
 * Builds a small help file in memory: two picture files, two topics and one record of text for
 * each, put together by THelpWriter.
 */
#include "PopupFixture.h"

#include "HelpWriter.h"
#include "PictureWriter.h"

TBytes PopupAndPictures() {
    TTestPicture red;
    red.bitCount = 24;
    red.width = 4;
    red.height = 2;
    red.packing = 1;
    // Two rows of four pixels, as width and height above say.
    red.bits = StoreRows({{0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000}, {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000}},
                         24, true);
    TTestPicture metafile;
    metafile.kind = 8;
    THelpWriter writer;
    writer.SetTitle("Popups and pictures");
    writer.AddFile("|bm1", WritePictureFile({red}));
    writer.AddFile("|bm2", WritePictureFile({metafile}));
    // Topics are numbered in the order added, so "main" is 0 and "note" is 1, the numbers
    // AddRecord takes.
    writer.AddTopic("Main", "main");
    writer.AddTopic("Note", "note");
    // Picture's second argument picks the file: 1 is |bm1, 2 is |bm2.
    writer.AddRecord(0, TRecordText()
                            .Text("Press ")
                            .JumpTo("note", true)
                            .Text("this note")
                            .EndHotspot()
                            .Text(" or look at ")
                            .Picture(0x86, 1)
                            .Text(" and ")
                            .Picture(0x86, 2)
                            .Text(" after the pictures.")
                            .EndParagraph());
    writer.AddRecord(1, TRecordText().Text("A note in a popup.").EndParagraph());
    return writer.Build();
}

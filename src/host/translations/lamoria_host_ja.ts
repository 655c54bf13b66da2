<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>host::AcadError</name>
    <message>
        <source>Invalid input: %1</source>
        <translation>入力が無効です: %1</translation>
    </message>
    <message>
        <source>filter value of code %1 is not a number</source>
        <translation>コード %1 のフィルタ値が数値ではありません</translation>
    </message>
    <message>
        <source>filter arrays differ in length</source>
        <translation>フィルタの配列の長さが異なります</translation>
    </message>
    <message>
        <source>filter value of code %1 is not a name</source>
        <translation>コード %1 のフィルタ値が名前ではありません</translation>
    </message>
    <message>
        <source>filter code %1 is not supported</source>
        <translation>フィルタ コード %1 はサポートされていません</translation>
    </message>
    <message>
        <source>Drawing has no file name</source>
        <translation>図面にファイル名がありません</translation>
    </message>
    <message>
        <source>Invalid input</source>
        <translation>入力が無効です</translation>
    </message>
    <message>
        <source>Key not found</source>
        <translation>キーが見つかりません</translation>
    </message>
    <message>
        <source>Duplicate record name</source>
        <translation>レコード名が重複しています</translation>
    </message>
    <message>
        <source>Object was erased</source>
        <translation>オブジェクトは削除されています</translation>
    </message>
    <message>
        <source>Object is referenced</source>
        <translation>オブジェクトは参照されています</translation>
    </message>
    <message>
        <source>Invalid layer</source>
        <translation>画層が無効です</translation>
    </message>
    <message>
        <source>Invalid index</source>
        <translation>インデックスが無効です</translation>
    </message>
    <message>
        <source>File error</source>
        <translation>ファイル エラー</translation>
    </message>
    <message>
        <source>No document is open</source>
        <translation>図面が開かれていません</translation>
    </message>
    <message>
        <source>Operation unavailable</source>
        <translation>操作を実行できません</translation>
    </message>
    <message>
        <source>The drawing host has ended</source>
        <translation>作図ホストは終了しています</translation>
    </message>
    <message>
        <source>Object doesn&apos;t support this property or method</source>
        <translation>オブジェクトはこのプロパティまたはメソッドをサポートしていません</translation>
    </message>
    <message>
        <source>The drawing has been closed</source>
        <translation>図面は閉じられています</translation>
    </message>
    <message>
        <source>Invalid input: selection mode %1 needs points</source>
        <translation>入力が無効です: 選択モード %1 には点が必要です</translation>
    </message>
    <message>
        <source>No window to pick in</source>
        <translation>選択するウィンドウがありません</translation>
    </message>
    <message>
        <source>Invalid input: object of another drawing</source>
        <translation>入力が無効です: 別の図面のオブジェクトです</translation>
    </message>
    <message>
        <source>Invalid input: empty name</source>
        <translation>入力が無効です: 名前が空です</translation>
    </message>
    <message>
        <source>Invalid input: layer of another drawing</source>
        <translation>入力が無効です: 別の図面の画層です</translation>
    </message>
    <message>
        <source>Unknown handle</source>
        <translation>不明なハンドルです</translation>
    </message>
    <message>
        <source>Invalid input: export type %1</source>
        <translation>入力が無効です: 書き出しの種類 %1</translation>
    </message>
    <message>
        <source>Invalid input: selection set of another host</source>
        <translation>入力が無効です: 別のホストの選択セットです</translation>
    </message>
    <message>
        <source>File error: %1: %2</source>
        <translation>ファイル エラー: %1: %2</translation>
    </message>
    <message>
        <source>Invalid input: window state %1</source>
        <translation>入力が無効です: ウィンドウの状態 %1</translation>
    </message>
</context>
<context>
    <name>host::CommandLine</name>
    <message>
        <source>No drawing is open.</source>
        <translation>図面が開かれていません。</translation>
    </message>
    <message>
        <source>Commands (the alias in brackets):</source>
        <translation>コマンド一覧 (括弧内は短縮名):</translation>
    </message>
    <message>
        <source>Command:</source>
        <translation>コマンド:</translation>
    </message>
    <message>
        <source>Unknown command &quot;%1&quot;.  Press F1 for help.</source>
        <translation>コマンド "%1" は不明です。F1 キーでコマンド一覧を表示します。</translation>
    </message>
    <message>
        <source>*Cancel*</source>
        <translation>*キャンセル*</translation>
    </message>
</context>
<context>
    <name>host::Commands</name>
    <message>
        <source>Cannot read script file &quot;%1&quot;: %2</source>
        <translation>スクリプト ファイル "%1" を読み込めません: %2</translation>
    </message>
    <message>
        <source>Specify corner of window or [All/Extents/Previous/Window] &lt;Extents&gt;:</source>
        <translation>窓の角を指定 または [全体(A)/オブジェクト範囲(E)/前画面(P)/窓(W)] &lt;オブジェクト範囲&gt;:</translation>
    </message>
    <message>
        <source>Specify first corner:</source>
        <translation>一方のコーナーを指定:</translation>
    </message>
    <message>
        <source>Specify opposite corner:</source>
        <translation>もう一方のコーナーを指定:</translation>
    </message>
    <message>
        <source>Requires a point (x,y).</source>
        <translation>点 (x,y) を指定してください。</translation>
    </message>
    <message>
        <source>No previous view saved.</source>
        <translation>前の画面は保存されていません。</translation>
    </message>
    <message>
        <source>Point or option keyword required.</source>
        <translation>点またはオプション キーワードを指定してください。</translation>
    </message>
    <message>
        <source>Enter new value for FILEDIA &lt;%1&gt;:</source>
        <translation>FILEDIA の新しい値を入力 &lt;%1&gt;:</translation>
    </message>
    <message>
        <source>Requires an integer between 0 and 1.</source>
        <translation>0 から 1 までの整数を指定してください。</translation>
    </message>
    <message>
        <source>Scripts (*.scr)</source>
        <translation>スクリプト (*.scr)</translation>
    </message>
    <message>
        <source>Enter script file name:</source>
        <translation>スクリプト ファイル名を入力:</translation>
    </message>
    <message>
        <source>Cannot find script file &quot;%1&quot;.</source>
        <translation>スクリプト ファイル "%1" が見つかりません。</translation>
    </message>
    <message>
        <source>Regenerating model.</source>
        <translation>モデルを再作図中。</translation>
    </message>
</context>
<context>
    <name>host::HostDialogs</name>
    <message>
        <source>All files (*.*)</source>
        <translation>すべてのファイル (*.*)</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>開く</translation>
    </message>
    <message>
        <source>Save Drawing As</source>
        <translation>図面に名前を付けて保存</translation>
    </message>
    <message>
        <source>Drawings (*.dxf)</source>
        <translation>図面 (*.dxf)</translation>
    </message>
    <message>
        <source>Save changes to %1?</source>
        <translation>%1 への変更を保存しますか?</translation>
    </message>
</context>
<context>
    <name>host::HostWindow</name>
    <message>
        <source>Select objects: (pick or drag a window, Enter ends, Esc cancels)</source>
        <translation>オブジェクトを選択: (クリックまたは窓をドラッグ、Enter で終了、Esc でキャンセル)</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>ファイル(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>新規作成(&amp;N)</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>開く(&amp;O)...</translation>
    </message>
    <message>
        <source>&amp;Recent Drawings</source>
        <translation>最近使用した図面(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>上書き保存(&amp;S)</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>名前を付けて保存(&amp;A)...</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>閉じる(&amp;C)</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>終了(&amp;X)</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>表示(&amp;V)</translation>
    </message>
    <message>
        <source>Zoom &amp;Extents</source>
        <translation>オブジェクト範囲ズーム(&amp;E)</translation>
    </message>
    <message>
        <source>Zoom &amp;All</source>
        <translation>全体ズーム(&amp;A)</translation>
    </message>
    <message>
        <source>Zoom &amp;Previous</source>
        <translation>ズーム前画面(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Window</source>
        <translation>ウィンドウ(&amp;W)</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>ヘルプ(&amp;H)</translation>
    </message>
    <message>
        <source>&amp;Command List</source>
        <translation>コマンド一覧(&amp;C)</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(なし)</translation>
    </message>
    <message>
        <source>Clear the List</source>
        <translation>一覧を消去</translation>
    </message>
    <message>
        <source>Layer: %1</source>
        <translation>画層: %1</translation>
    </message>
    <message>
        <source>Drawings (*.dxf)</source>
        <translation>図面 (*.dxf)</translation>
    </message>
    <message>
        <source>Cannot open the drawing.
%1</source>
        <translation>図面を開けません。
%1</translation>
    </message>
    <message>
        <source>Cannot save %1.
%2</source>
        <translation>%1 を保存できません。
%2</translation>
    </message>
</context>
</TS>

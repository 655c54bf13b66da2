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
    <message>
        <source>On locked layer</source>
        <translation>ロックされた画層上にあります</translation>
    </message>
    <message>
        <source>Cannot save %1: %2</source>
        <translation>%1 を保存できません: %2</translation>
    </message>
    <message>
        <source>it is a folder</source>
        <translation>フォルダです</translation>
    </message>
    <message>
        <source>it is not a regular file (a device, a pipe or a socket); it is left as it is</source>
        <translation>通常のファイルではありません (デバイス、パイプまたはソケット)。そのままにします</translation>
    </message>
    <message>
        <source>the file is read-only</source>
        <translation>ファイルは読み取り専用です</translation>
    </message>
    <message>
        <source>it is a link to %1, whose folder does not exist</source>
        <translation>%1 へのリンクですが、そのフォルダがありません</translation>
    </message>
    <message>
        <source>cannot make a file in the folder %1: %2</source>
        <translation>フォルダ %1 にファイルを作成できません: %2</translation>
    </message>
    <message>
        <source>the file changed on disk (%1)</source>
        <translation>ディスク上のファイルが変更されました (%1)</translation>
    </message>
    <message>
        <source>cannot keep the file&apos;s owner: %1</source>
        <translation>ファイルの所有者を保持できません: %1</translation>
    </message>
    <message>
        <source>cannot keep the file&apos;s permissions: %1</source>
        <translation>ファイルのアクセス権を保持できません: %1</translation>
    </message>
    <message>
        <source>cannot set the file&apos;s permissions: %1</source>
        <translation>ファイルのアクセス権を設定できません: %1</translation>
    </message>
    <message>
        <source>cannot keep the previous file as .bak (%1)</source>
        <translation>以前のファイルを .bak として残せません (%1)</translation>
    </message>
    <message>
        <source>the file was only partly written (%1); the whole drawing is in %2</source>
        <translation>ファイルは一部しか書き込まれていません (%1)。図面全体は %2 にあります</translation>
    </message>
    <message>
        <source>the file was written, but its folder could not be made durable: %1</source>
        <translation>ファイルは書き込まれましたが、フォルダの変更をディスクに確定できません: %1</translation>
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
        <translation>コマンド &quot;%1&quot; は不明です。F1 キーでコマンド一覧を表示します。</translation>
    </message>
    <message>
        <source>*Cancel*</source>
        <translation>*キャンセル*</translation>
    </message>
    <message>
        <source>Script stopped.</source>
        <translation>スクリプトを中止しました。</translation>
    </message>
    <message>
        <source>Select objects:</source>
        <translation>オブジェクトを選択:</translation>
    </message>
</context>
<context>
    <name>host::Commands</name>
    <message>
        <source>Cannot read script file &quot;%1&quot;: %2</source>
        <translation>スクリプト ファイル &quot;%1&quot; を読み込めません: %2</translation>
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
        <translation>スクリプト ファイル &quot;%1&quot; が見つかりません。</translation>
    </message>
    <message>
        <source>Regenerating model.</source>
        <translation>モデルを再作図中。</translation>
    </message>
    <message>
        <source>Enter an option [?/Make/Set/New/ON/OFF/Color/Ltype/LWeight/Plot/Freeze/Thaw/LOck/Unlock]:</source>
        <translation>オプションを入力 [?/作成(M)/現在層(S)/新規作成(N)/表示(ON)/非表示(OFF)/色(C)/線種(L)/線の太さ(LW)/印刷(P)/フリーズ(F)/フリーズ解除(T)/ロック(LO)/ロック解除(U)]:</translation>
    </message>
    <message>
        <source>Enter name for new layer (becomes the current layer) &lt;%1&gt;:</source>
        <translation>作成する画層名を入力(現在層になります) &lt;%1&gt;:</translation>
    </message>
    <message>
        <source>Enter layer name to make current &lt;%1&gt;:</source>
        <translation>現在層にする画層名を入力 &lt;%1&gt;:</translation>
    </message>
    <message>
        <source>Enter name list for new layer(s):</source>
        <translation>新しい画層の名前をリストで入力:</translation>
    </message>
    <message>
        <source>Enter color name or number (1-255):</source>
        <translation>色名または色番号(1-255)を入力:</translation>
    </message>
    <message>
        <source>Enter a loaded linetype name &lt;Continuous&gt;:</source>
        <translation>ロードされている線種名を入力 &lt;Continuous&gt;:</translation>
    </message>
    <message>
        <source>Enter lineweight (0.0mm-2.11mm):</source>
        <translation>線の太さを入力 (0.0mm-2.11mm):</translation>
    </message>
    <message>
        <source>Enter a plotting preference [Plot/No plot] &lt;Plot&gt;:</source>
        <translation>印刷設定を入力 [印刷する(P)/印刷しない(N)] &lt;印刷する&gt;:</translation>
    </message>
    <message>
        <source>Really want layer %1 (the CURRENT layer) off? &lt;N&gt;</source>
        <translation>現在層 %1 を非表示にしますか? &lt;N&gt;</translation>
    </message>
    <message>
        <source>No drawing is open.</source>
        <translation>図面が開かれていません。</translation>
    </message>
    <message>
        <source>Enter name list of layer(s) to turn On:</source>
        <translation>表示する画層名をリストで入力:</translation>
    </message>
    <message>
        <source>Enter name list of layer(s) to turn Off:</source>
        <translation>非表示にする画層名をリストで入力:</translation>
    </message>
    <message>
        <source>Enter name list of layer(s) for color %1 &lt;%2&gt;:</source>
        <translation>色 %1 にする画層名をリストで入力 &lt;%2&gt;:</translation>
    </message>
    <message>
        <source>Enter name list of layer(s) for linetype &quot;%1&quot; &lt;%2&gt;:</source>
        <translation>線種 &quot;%1&quot; にする画層名をリストで入力 &lt;%2&gt;:</translation>
    </message>
    <message>
        <source>Enter name list of layers(s) for lineweight %1mm &lt;%2&gt;:</source>
        <translation>線の太さ %1mm にする画層名をリストで入力 &lt;%2&gt;:</translation>
    </message>
    <message>
        <source>Enter layer name(s) for this plot preference &lt;%1&gt;:</source>
        <translation>この印刷設定にする画層名を入力 &lt;%1&gt;:</translation>
    </message>
    <message>
        <source>Enter name list of layer(s) to freeze:</source>
        <translation>フリーズする画層名をリストで入力:</translation>
    </message>
    <message>
        <source>Enter name list of layer(s) to thaw:</source>
        <translation>フリーズ解除する画層名をリストで入力:</translation>
    </message>
    <message>
        <source>Enter name list of layer(s) to lock:</source>
        <translation>ロックする画層名をリストで入力:</translation>
    </message>
    <message>
        <source>Enter name list of layer(s) to unlock:</source>
        <translation>ロック解除する画層名をリストで入力:</translation>
    </message>
    <message>
        <source>Invalid option keyword.</source>
        <translation>オプション キーワードが無効です。</translation>
    </message>
    <message>
        <source>Cannot find layer &quot;%1&quot;.</source>
        <translation>画層 &quot;%1&quot; が見つかりません。</translation>
    </message>
    <message>
        <source>Invalid layer name: &quot;%1&quot;</source>
        <translation>画層名が無効です: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Layer &quot;%1&quot; already exists.</source>
        <translation>画層 &quot;%1&quot; は既に存在します。</translation>
    </message>
    <message>
        <source>Invalid color.</source>
        <translation>色が無効です。</translation>
    </message>
    <message>
        <source>Linetype %1 not found.  Use LINETYPE command to load it.</source>
        <translation>線種 %1 が見つかりません。  LINETYPE コマンドでロードしてください。</translation>
    </message>
    <message>
        <source>Invalid lineweight.</source>
        <translation>線の太さが無効です。</translation>
    </message>
    <message>
        <source>Cannot set frozen layer &quot;%1&quot; current.</source>
        <translation>フリーズされている画層 &quot;%1&quot; は現在層にできません。</translation>
    </message>
    <message>
        <source>No matching layer names found.</source>
        <translation>一致する画層名が見つかりません。</translation>
    </message>
    <message>
        <source>Cannot freeze layer &quot;%1&quot;.  It is the CURRENT layer.</source>
        <translation>画層 &quot;%1&quot; はフリーズできません。  現在層です。</translation>
    </message>
    <message>
        <source>Layer name	State	Color	Linetype</source>
        <translation>画層名	状態	色	線種</translation>
    </message>
    <message>
        <source>On</source>
        <translation>表示</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>非表示</translation>
    </message>
    <message>
        <source> Frozen</source>
        <translation> フリーズ</translation>
    </message>
    <message>
        <source> Locked</source>
        <translation> ロック</translation>
    </message>
    <message>
        <source>Current layer: &quot;%1&quot;</source>
        <translation>現在層: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>** Command not allowed in Model Tab **</source>
        <translation>** モデル タブではこのコマンドは使えません **</translation>
    </message>
    <message>
        <source>Enter an option [?/Freeze/Thaw/Reset/Newfrz/Vpvisdflt]:</source>
        <translation>オプションを入力 [?/フリーズ(F)/フリーズ解除(T)/リセット(R)/新規フリーズ(N)/既定表示(V)]:</translation>
    </message>
    <message>
        <source>Enter layer name(s) to freeze:</source>
        <translation>フリーズする画層名を入力:</translation>
    </message>
    <message>
        <source>Enter layer name(s) to thaw:</source>
        <translation>フリーズ解除する画層名を入力:</translation>
    </message>
    <message>
        <source>Enter layer name(s) to reset:</source>
        <translation>リセットする画層名を入力:</translation>
    </message>
    <message>
        <source>Enter name(s) of new layers frozen in all viewports:</source>
        <translation>すべてのビューポートでフリーズする新しい画層名を入力:</translation>
    </message>
    <message>
        <source>Enter layer name(s) to change viewport visibility:</source>
        <translation>ビューポートの既定表示を変更する画層名を入力:</translation>
    </message>
    <message>
        <source>Enter an option [All/Current] &lt;Current&gt;:</source>
        <translation>オプションを入力 [すべて(A)/現在(C)] &lt;現在&gt;:</translation>
    </message>
    <message>
        <source>Enter a viewport visibility option [Frozen/Thawed] &lt;Thawed&gt;:</source>
        <translation>ビューポートの表示オプションを入力 [フリーズ(F)/フリーズ解除(T)] &lt;フリーズ解除&gt;:</translation>
    </message>
    <message>
        <source>No floating viewport is active.</source>
        <translation>アクティブなフローティング ビューポートがありません。</translation>
    </message>
    <message>
        <source>Layers currently frozen in viewport %1:</source>
        <translation>ビューポート %1 で現在フリーズされている画層:</translation>
    </message>
    <message>
        <source>Everything has been undone</source>
        <translation>すべて元に戻しました</translation>
    </message>
    <message>
        <source>Undone</source>
        <translation>元に戻しました</translation>
    </message>
    <message>
        <source>Enter the number of operations to undo &lt;1&gt;:</source>
        <translation>元に戻す操作の数を入力 &lt;1&gt;:</translation>
    </message>
    <message>
        <source>Requires a positive integer.</source>
        <translation>正の整数を入力してください。</translation>
    </message>
    <message>
        <source>Redone</source>
        <translation>やり直しました</translation>
    </message>
    <message>
        <source>Nothing to redo</source>
        <translation>やり直す操作がありません</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a script: it holds no text.</source>
        <translation>&quot;%1&quot; はスクリプトではありません: テキストがありません。</translation>
    </message>
    <message>
        <source>The drawing host has ended.</source>
        <translation>図面ホストが終了しました。</translation>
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
    <message>
        <source>%1 was damaged and has been repaired:</source>
        <translation>%1 は破損していたため修復しました:</translation>
    </message>
    <message>
        <source>Save the drawing to keep the repairs.</source>
        <translation>修復を残すには図面を保存してください。</translation>
    </message>
    <message>
        <source>%1 is damaged and has been read as it is:</source>
        <translation>%1 は破損していますが、そのまま読み込みました:</translation>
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
    <message>
        <source>&amp;Tools</source>
        <translation>ツール(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>編集(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>元に戻す</translation>
    </message>
    <message>
        <source>&amp;Undo: %1</source>
        <translation>元に戻す: %1</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>やり直し</translation>
    </message>
    <message>
        <source>&amp;Redo: %1</source>
        <translation>やり直し: %1</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>モデル</translation>
    </message>
    <message>
        <source>&amp;Show %1</source>
        <translation>%1を表示(&amp;S)</translation>
    </message>
</context>
<context>
    <name>host::Repairs</name>
    <message>
        <source>the end-of-file marker was missing and has been added</source>
        <translation>ファイルの終わりのマーカーがなかったので追加しました</translation>
    </message>
    <message>
        <source>header variables outside the HEADER section have been moved into it</source>
        <translation>HEADER セクションの外にあったヘッダ変数をセクション内に移しました</translation>
    </message>
    <message>
        <source>groups after an ENDSEC have been moved or removed</source>
        <translation>ENDSEC の後にあったグループを移動または削除しました</translation>
    </message>
    <message>
        <source>a %1 standing outside any section has been put into a %2 section</source>
        <translation>セクションの外にあった %1 を %2 セクションに入れました</translation>
    </message>
    <message>
        <source>sections of the same name one after the other have been joined</source>
        <translation>続けて並んでいた同名のセクションを 1 つにまとめました</translation>
    </message>
    <message>
        <source>an ENDSEC outside any section has been removed</source>
        <translation>セクションの外にあった ENDSEC を削除しました</translation>
    </message>
    <message>
        <source>some layers have the name of another layer, in the same or another letter case (&quot;%1&quot;, &quot;%2&quot;); each is kept as a layer of its own</source>
        <translation>他の画層と同じ名前 (大文字と小文字の違いだけのものを含む) の画層があります (&quot;%1&quot;、&quot;%2&quot;)。それぞれを別の画層として残しました</translation>
    </message>
</context>
</TS>

    4d80:	push   %rbp
    4d81:	push   %r15
    4d83:	push   %r14
    4d85:	push   %r13
    4d87:	push   %r12
    4d89:	push   %rbx
    4d8a:	sub    $0xe8,%rsp
    4d91:	mov    %rsi,%rbx
    4d94:	mov    %rdi,0xb8(%rsp)
    4d9c:	xorps  %xmm0,%xmm0
    4d9f:	movaps %xmm0,0x40(%rsp)
    4da4:	movaps %xmm0,0x20(%rsp)
    4da9:	movaps %xmm0,0x80(%rsp)
    4db1:	movaps %xmm0,0x70(%rsp)
    4db6:	movaps %xmm0,0x60(%rsp)
    4dbb:	movaps %xmm0,0x50(%rsp)
    4dc0:	movaps -0x3657(%rip),%xmm0        # 1770 <_IO_stdin_used+0x30>
    4dc7:	movaps %xmm0,0xd0(%rsp)
    4dcf:	movaps 0xd0(%rsp),%xmm0
    4dd7:	movups %xmm0,(%rsp)
    4ddb:	lea    0x40(%rsp),%rdi
    4de0:	lea    0x70(%rsp),%rsi
    4de5:	mov    $0x2,%edx
    4dea:	mov    $0x1,%ecx
    4def:	mov    $0x2,%r8d
    4df5:	mov    $0xc8,%r9d
    4dfb:	call   5370 <VariantLoopStart(Variant&, VariantLoopState&, Variant, Variant, Variant)>
    4e00:	test   %eax,%eax
    4e02:	je     5167 <RunVariantWorkload+0x3e7>
    4e08:	movzwl 0x80(%rsp),%eax
    4e10:	mov    %ax,0x1e(%rsp)
    4e15:	movzwl 0x70(%rsp),%eax
    4e1a:	mov    %ax,0x1c(%rsp)
    4e1f:	movzwl 0x78(%rsp),%eax
    4e24:	mov    %ax,0x18(%rsp)
    4e29:	movzwl 0x88(%rsp),%eax
    4e31:	mov    %ax,0x1a(%rsp)
    4e36:	xor    %r14d,%r14d
    4e39:	mov    %rbx,0x38(%rsp)
    4e3e:	xchg   %ax,%ax
    4e40:	test   $0xfffd,%r14d
    4e47:	jne    51bd <RunVariantWorkload+0x43d>
    4e4d:	cmpq   $0x0,0x10(%rbx)
    4e52:	je     51c2 <RunVariantWorkload+0x442>
    4e58:	mov    %rbx,%rdi
    4e5b:	call   *0x18(%rbx)
    4e5e:	movzwl 0x40(%rsp),%r15d
    4e64:	mov    0x48(%rsp),%rbp
    4e69:	cmp    $0x2,%r15w
    4e6e:	jne    508e <RunVariantWorkload+0x30e>
    4e74:	imul   $0xffffcccd,%ebp,%eax
    4e7a:	add    $0x1998,%eax
    4e7f:	ror    %ax
    4e82:	movzwl %ax,%eax
    4e85:	cmp    $0x1998,%eax
    4e8a:	jbe    50f6 <RunVariantWorkload+0x376>
    4e90:	movaps -0x3727(%rip),%xmm0        # 1770 <_IO_stdin_used+0x30>
    4e97:	movaps %xmm0,0xc0(%rsp)
    4e9f:	movaps 0xc0(%rsp),%xmm0
    4ea7:	movups %xmm0,(%rsp)
    4eab:	mov    $0x2,%edx
    4eb0:	mov    $0x1,%ecx
    4eb5:	mov    $0x2,%r8d
    4ebb:	mov    $0x7d00,%r9d
    4ec1:	lea    0x20(%rsp),%rdi
    4ec6:	lea    0x50(%rsp),%rsi
    4ecb:	call   5370 <VariantLoopStart(Variant&, VariantLoopState&, Variant, Variant, Variant)>
    4ed0:	test   %eax,%eax
    4ed2:	je     4fc0 <RunVariantWorkload+0x240>
    4ed8:	cmpw   $0x2,0x50(%rsp)
    4ede:	jne    5010 <RunVariantWorkload+0x290>
    4ee4:	cmpw   $0x2,0x60(%rsp)
    4eea:	jne    5010 <RunVariantWorkload+0x290>
    4ef0:	movzwl 0x58(%rsp),%ebx
    4ef5:	movzwl 0x68(%rsp),%r13d
    4efb:	mov    $0x2,%r14w
    4f00:	xor    %r12d,%r12d
    4f03:	cs nopw 0x0(%rax,%rax,1)
    4f0d:	nopl   (%rax)
    4f10:	cmp    $0x2,%r14w
    4f15:	jne    4f55 <RunVariantWorkload+0x1d5>
    4f17:	inc    %r12w
    4f1b:	jo     51b8 <RunVariantWorkload+0x438>
    4f21:	movzwl %r12w,%r12d
    4f25:	mov    $0x2,%r14d
    4f2b:	cmpw   $0x2,0x20(%rsp)
    4f31:	jne    4f85 <RunVariantWorkload+0x205>
    4f33:	movzwl 0x28(%rsp),%ecx
    4f38:	add    %r13w,%cx
    4f3c:	jo     51b8 <RunVariantWorkload+0x438>
    4f42:	mov    %cx,0x28(%rsp)
    4f47:	xor    %eax,%eax
    4f49:	cmp    %bx,%cx
    4f4c:	setle  %al
    4f4f:	test   %eax,%eax
    4f51:	jne    4f10 <RunVariantWorkload+0x190>
    4f53:	jmp    4fa0 <RunVariantWorkload+0x220>
    4f55:	mov    $0x2,%edx
    4f5a:	mov    $0x1,%ecx
    4f5f:	mov    %r14d,%edi
    4f62:	mov    %r12,%rsi
    4f65:	call   5277 <AddOther(Variant const&, Variant) [clone .llvm.13524359580029890593]>
    4f6a:	test   $0xfffd,%r14d
    4f71:	jne    51bd <RunVariantWorkload+0x43d>
    4f77:	mov    %rdx,%r12
    4f7a:	mov    %rax,%r14
    4f7d:	cmpw   $0x2,0x20(%rsp)
    4f83:	je     4f33 <RunVariantWorkload+0x1b3>
    4f85:	lea    0x20(%rsp),%rdi
    4f8a:	lea    0x50(%rsp),%rsi
    4f8f:	call   5468 <LoopNextOther(Variant&, VariantLoopState const&) [clone .llvm.13524359580029890593]>
    4f94:	test   %eax,%eax
    4f96:	jne    4f10 <RunVariantWorkload+0x190>
    4f9c:	nopl   0x0(%rax)
    4fa0:	mov    0x38(%rsp),%rbx
    4fa5:	cmp    $0x2,%r15w
    4faa:	je     4fd0 <RunVariantWorkload+0x250>
    4fac:	jmp    5072 <RunVariantWorkload+0x2f2>
    4fb1:	cs nopw 0x0(%rax,%rax,1)
    4fbb:	nopl   0x0(%rax,%rax,1)
    4fc0:	mov    $0x2,%r14w
    4fc5:	cmp    $0x2,%r15w
    4fca:	jne    5072 <RunVariantWorkload+0x2f2>
    4fd0:	cmpw   $0x2,0x1e(%rsp)
    4fd6:	jne    5072 <RunVariantWorkload+0x2f2>
    4fdc:	cmpw   $0x2,0x1c(%rsp)
    4fe2:	jne    5072 <RunVariantWorkload+0x2f2>
    4fe8:	add    0x1a(%rsp),%bp
    4fed:	jo     51b8 <RunVariantWorkload+0x438>
    4ff3:	mov    %bp,0x48(%rsp)
    4ff8:	xor    %eax,%eax
    4ffa:	cmp    0x18(%rsp),%bp
    4fff:	setle  %al
    5002:	test   %eax,%eax
    5004:	jne    4e40 <RunVariantWorkload+0xc0>
    500a:	jmp    5152 <RunVariantWorkload+0x3d2>
    500f:	nop
    5010:	mov    $0x2,%r14w
    5015:	xor    %ebx,%ebx
    5017:	cmp    $0x2,%r14w
    501c:	jne    5048 <RunVariantWorkload+0x2c8>
    501e:	inc    %bx
    5021:	jo     51b8 <RunVariantWorkload+0x438>
    5027:	movzwl %bx,%ebx
    502a:	mov    $0x2,%r14d
    5030:	lea    0x20(%rsp),%rdi
    5035:	lea    0x50(%rsp),%rsi
    503a:	call   5468 <LoopNextOther(Variant&, VariantLoopState const&) [clone .llvm.13524359580029890593]>
    503f:	test   %eax,%eax
    5041:	jne    5017 <RunVariantWorkload+0x297>
    5043:	jmp    4fa0 <RunVariantWorkload+0x220>
    5048:	mov    $0x2,%edx
    504d:	mov    $0x1,%ecx
    5052:	mov    %r14d,%edi
    5055:	mov    %rbx,%rsi
    5058:	call   5277 <AddOther(Variant const&, Variant) [clone .llvm.13524359580029890593]>
    505d:	test   $0xfffd,%r14d
    5064:	jne    51bd <RunVariantWorkload+0x43d>
    506a:	mov    %rdx,%rbx
    506d:	mov    %rax,%r14
    5070:	jmp    5030 <RunVariantWorkload+0x2b0>
    5072:	lea    0x40(%rsp),%rdi
    5077:	lea    0x70(%rsp),%rsi
    507c:	call   5468 <LoopNextOther(Variant&, VariantLoopState const&) [clone .llvm.13524359580029890593]>
    5081:	test   %eax,%eax
    5083:	jne    4e40 <RunVariantWorkload+0xc0>
    5089:	jmp    5152 <RunVariantWorkload+0x3d2>
    508e:	mov    %r15d,%edi
    5091:	mov    %rbp,%rsi
    5094:	call   5317 <CoerceToI2(Variant const&) [clone .llvm.13524359580029890593]>
    5099:	mov    %eax,%ebx
    509b:	mov    $0xa,%esi
    50a0:	mov    $0x2,%edi
    50a5:	call   5317 <CoerceToI2(Variant const&) [clone .llvm.13524359580029890593]>
    50aa:	test   %ax,%ax
    50ad:	je     51c7 <RunVariantWorkload+0x447>
    50b3:	movswl %ax,%ecx
    50b6:	movswl %bx,%eax
    50b9:	cltd
    50ba:	idiv   %ecx
    50bc:	test   %dx,%dx
    50bf:	mov    0x38(%rsp),%rbx
    50c4:	jne    4e90 <RunVariantWorkload+0x110>
    50ca:	test   %r15w,%r15w
    50ce:	jne    50f6 <RunVariantWorkload+0x376>
    50d0:	lea    0xa8(%rsp),%rax
    50d8:	mov    %rax,0x98(%rsp)
    50e0:	movq   $0x0,0xa0(%rsp)
    50ec:	movb   $0x0,0xa8(%rsp)
    50f4:	jmp    5111 <RunVariantWorkload+0x391>
    50f6:	mov    %r15d,%edi
    50f9:	mov    %rbp,%rsi
    50fc:	call   5317 <CoerceToI2(Variant const&) [clone .llvm.13524359580029890593]>
    5101:	movswl %ax,%esi
    5104:	lea    0x98(%rsp),%rdi
    510c:	call   5500 <std::__cxx11::to_string(int)>
    5111:	mov    0xb8(%rsp),%rdi
    5119:	cmpq   $0x0,0x10(%rdi)
    511e:	je     51d3 <RunVariantWorkload+0x453>
    5124:	lea    0x98(%rsp),%rsi
    512c:	call   *0x18(%rdi)
    512f:	mov    0x98(%rsp),%rdi
    5137:	lea    0xa8(%rsp),%rax
    513f:	cmp    %rax,%rdi
    5142:	je     4e90 <RunVariantWorkload+0x110>
    5148:	call   59e0 <operator delete(void*)@plt>
    514d:	jmp    4e90 <RunVariantWorkload+0x110>
    5152:	test   $0xfffd,%r14d
    5159:	jne    51bd <RunVariantWorkload+0x43d>
    515b:	movzwl 0x20(%rsp),%eax
    5160:	test   $0xfffd,%eax
    5165:	jne    51bd <RunVariantWorkload+0x43d>
    5167:	movzwl 0x40(%rsp),%eax
    516c:	test   $0xfffd,%eax
    5171:	jne    51bd <RunVariantWorkload+0x43d>
    5173:	movzwl 0x50(%rsp),%eax
    5178:	test   $0xfffd,%eax
    517d:	jne    51bd <RunVariantWorkload+0x43d>
    517f:	movzwl 0x60(%rsp),%eax
    5184:	test   $0xfffd,%eax
    5189:	jne    51bd <RunVariantWorkload+0x43d>
    518b:	movzwl 0x70(%rsp),%eax
    5190:	test   $0xfffd,%eax
    5195:	jne    51bd <RunVariantWorkload+0x43d>
    5197:	movzwl 0x80(%rsp),%eax
    519f:	test   $0xfffd,%eax
    51a4:	jne    51bd <RunVariantWorkload+0x43d>
    51a6:	add    $0xe8,%rsp
    51ad:	pop    %rbx
    51ae:	pop    %r12
    51b0:	pop    %r13
    51b2:	pop    %r14
    51b4:	pop    %r15
    51b6:	pop    %rbp
    51b7:	ret
    51b8:	call   5774 <RaiseOverflow()>
    51bd:	call   5661 <TypeMismatch() [clone .llvm.13524359580029890593]>
    51c2:	call   5af0 <std::__throw_bad_function_call()@plt>
    51c7:	lea    -0x3887(%rip),%rdi        # 1947 <.str.1.llvm.13524359580029890593>
    51ce:	call   5724 <ReportFailure(char const*)>
    51d3:	call   5af0 <std::__throw_bad_function_call()@plt>
    51d8:	jmp    51da <RunVariantWorkload+0x45a>
    51da:	mov    %rax,%rbx
    51dd:	mov    0x98(%rsp),%rdi
    51e5:	lea    0xa8(%rsp),%rax
    51ed:	cmp    %rax,%rdi
    51f0:	je     51f7 <RunVariantWorkload+0x477>
    51f2:	call   59e0 <operator delete(void*)@plt>
    51f7:	mov    %rbx,%rdi
    51fa:	call   5b50 <_Unwind_Resume@plt>
    51ff:	int3
